// SCSI operation codes the disk layer sends.
#pragma once

#include <cstdint>

namespace kvx {

inline constexpr uint8_t kScsiInquiry = 0x12;            // INQUIRY
inline constexpr uint8_t kScsiReadCapacity10 = 0x25;     // READ CAPACITY (10)
inline constexpr uint8_t kScsiAtaPassThrough16 = 0x85;   // ATA PASS-THROUGH (16)
inline constexpr uint8_t kScsiServiceActionIn16 = 0x9E;  // SERVICE ACTION IN (16)
inline constexpr uint8_t kScsiAtaPassThrough12 = 0xA1;   // ATA PASS-THROUGH (12)

// Service actions of SERVICE ACTION IN (16), in byte 1 of the command.
inline constexpr uint8_t kServiceActionReadCapacity16 = 0x10;  // READ CAPACITY (16)

}  // namespace kvx
