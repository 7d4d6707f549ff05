// ATA command codes, their subcommands and the register values they need,
// as the channel sends them through ATA PASS-THROUGH.
#pragma once

#include <cstdint>

namespace kvx {

// Command register.
inline constexpr uint8_t kAtaIdentifyDevice = 0xEC;  // IDENTIFY DEVICE
inline constexpr uint8_t kAtaSetFeatures = 0xEF;     // SET FEATURES
inline constexpr uint8_t kAtaSmart = 0xB0;           // SMART (the feature set's one command)

// SET FEATURES subcommands (features register).
inline constexpr uint8_t kFeatureEnableAam = 0x42;  // Enable Automatic Acoustic Management

// SMART subcommands (features register).
inline constexpr uint8_t kSmartReadData = 0xD0;          // SMART READ DATA
inline constexpr uint8_t kSmartReadThresholds = 0xD1;    // SMART READ ATTRIBUTE THRESHOLDS
inline constexpr uint8_t kSmartEnableOperations = 0xD8;  // SMART ENABLE OPERATIONS

// Every SMART command carries this signature in LBA mid and LBA high;
// the device aborts one without it.
inline constexpr uint8_t kSmartLbaMid = 0x4F;
inline constexpr uint8_t kSmartLbaHigh = 0xC2;

// Device register: the obsolete bits 7 and 5 set, bit 4 (DEV) selects device 1.
inline constexpr uint8_t kAtaDevice0 = 0xA0;
inline constexpr uint8_t kAtaDevice1 = 0xB0;

}  // namespace kvx
