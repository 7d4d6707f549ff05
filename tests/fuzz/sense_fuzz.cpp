// Sense data as a device or bridge returns it, fixed or descriptor format.
#include <cstddef>
#include <cstdint>

#include "disk/scsi_commands.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kvx::fuzz::Require;
  const kvx::SenseInfo info = kvx::DecodeSense(data, size);
  Require(info.valid || !info.hasAtaRegisters, "registers only from valid sense data");
  Require(info.key <= 0x0F, "the sense key is four bits");
  if (info.hasAtaRegisters) {
    Require(info.ataStatus == info.ataRegisters.command, "the status register comes as command");
    Require(info.ataError == info.ataRegisters.features, "the error register comes as features");
  }
  return 0;
}
