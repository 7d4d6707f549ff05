// ATA command codes, their subcommands and the register values they need,
// as the channel sends them through ATA PASS-THROUGH.
#pragma once

#include <cstdint>

namespace kvx {

// Command register.
inline constexpr uint8_t kAtaIdentifyDevice = 0xEC;  // IDENTIFY DEVICE
inline constexpr uint8_t kAtaSetFeatures = 0xEF;     // SET FEATURES
inline constexpr uint8_t kAtaSmart = 0xB0;           // SMART (the feature set's one command)
inline constexpr uint8_t kAtaReadLogExt = 0x2F;      // READ LOG EXT (48-bit)

// SET FEATURES subcommands (features register).
inline constexpr uint8_t kFeatureEnableAam = 0x42;  // Enable Automatic Acoustic Management

// SMART subcommands (features register).
inline constexpr uint8_t kSmartReadData = 0xD0;          // SMART READ DATA
inline constexpr uint8_t kSmartReadThresholds = 0xD1;    // SMART READ ATTRIBUTE THRESHOLDS
inline constexpr uint8_t kSmartExecuteOffline = 0xD4;    // SMART EXECUTE OFF-LINE IMMEDIATE
inline constexpr uint8_t kSmartReadLog = 0xD5;           // SMART READ LOG
inline constexpr uint8_t kSmartEnableOperations = 0xD8;  // SMART ENABLE OPERATIONS

// SMART EXECUTE OFF-LINE IMMEDIATE subcommands (LBA low).
inline constexpr uint8_t kSelfTestShort = 1;
inline constexpr uint8_t kSelfTestExtended = 2;
inline constexpr uint8_t kSelfTestConveyance = 3;
inline constexpr uint8_t kSelfTestAbort = 127;

// Every SMART command carries this signature in LBA mid and LBA high;
// the device aborts one without it.
inline constexpr uint8_t kSmartLbaMid = 0x4F;
inline constexpr uint8_t kSmartLbaHigh = 0xC2;

// Device register: the obsolete bits 7 and 5 set, bit 4 (DEV) selects device 1.
inline constexpr uint8_t kAtaDevice0 = 0xA0;
inline constexpr uint8_t kAtaDevice1 = 0xB0;

}  // namespace kvx
