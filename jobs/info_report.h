// Every text of the Info page and its English report, built from the
// info result (or from the drive's record, through it).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "jobs/info_result.h"
#include "platform/wording.h"

namespace kvx {

// The seven value fields of the page, and the link's (empty where the
// system cannot tell the bus).
struct InfoTexts {
  std::string firmware;
  std::string serial;
  std::string capacity;
  std::string buffer;
  std::string standard;
  std::string supported;
  std::string current;
  std::string link;
};

// One supported-feature box: its caption, its report label, its name in
// the JSON report and its flag in the record.
struct InfoFeature {
  const char* boxText;
  const char* reportLabel;
  const char* key;
  FeatureFlag DriveRecord::*flag;
};
extern const std::array<InfoFeature, kInfoFeatureCount> kInfoFeatures;

// The volume list's columns.
inline constexpr int kVolumeColumnCount = 6;
enum class ColumnAlign { Left, Right, Centre };
struct VolumeColumn {
  const char* heading;
  ColumnAlign align;
  int width;  // pixels
};
extern const std::array<VolumeColumn, kVolumeColumnCount> kVolumeColumns;
using VolumeRowTexts = std::array<std::string, kVolumeColumnCount>;

// The space of a mounted volume, in MiB.
struct VolumeSpace {
  int64_t totalMiB = 0;
  int64_t freeMiB = 0;
};

// "n/a", "%d 字节", "%d KB" or "%d MB", the largest unit that divides it.
std::string BufferText(int32_t bufferBytes, Wording wording = SourceWording);
// "%d MB (~%.1f MB)" up to 1 GiB, else "%.1f GB (~%.1f GB)"; binary first,
// decimal second, of the disk's sectors of bytesPerSector bytes.
std::string CapacityText(uint64_t sectorCount, uint32_t bytesPerSector);
// The seven values in that wording (the report's are the source texts).
InfoTexts InfoTextsOf(const InfoResult& result, Wording wording = SourceWording);
InfoTexts BuildInfoTexts(const DriveRecord& record);

// A volume's six cells.
VolumeRowTexts VolumeRowOf(const InfoVolume& volume);
// The same of a record's volume; space is the free-space reading of a
// mounted volume, none when it is not mounted or the reading failed.
VolumeRowTexts BuildVolumeRow(const VolumeEntry& volume, const std::optional<VolumeSpace>& space);

// The report: the model, the seven values, the fourteen features, a
// block per volume row and, where the bus is known, its link, every line
// ending in CR LF.
std::string InfoReport(const DriveRecord& record, const InfoTexts& texts,
                       const std::vector<VolumeRowTexts>& rows);
// The report of a result.
std::string TextReport(const InfoResult& result);

}  // namespace kvx
