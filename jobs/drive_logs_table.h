// The drive's self-test and error logs as tables of texts, for the text
// report and the Health tab's log lists alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "disk/drive_logs.h"
#include "platform/wording.h"

namespace kvx {

struct LogTable {
  std::vector<std::string> headings;
  std::vector<size_t> widths;  // the report's column widths in GBK bytes
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> failed;  // per row: the test found the drive at fault
};

// Number, type, status, remaining, power-on hours, first failing LBA; newest first.
LogTable SelfTestLogTable(const std::vector<SelfTestEntry>& entries, Wording wording = SourceWording);
// ATA: number, LBA, power-on hours, the command's time, command, error and
// status registers; NVMe: number, LBA, status field, queue, command id.
LogTable ErrorLogTable(const ErrorLog& log, bool nvme, Wording wording = SourceWording);

// "短时、扩展、运输" as offered, or "不支持".
std::string OfferedTestsText(const SelfTestSupport& support);
// The first failing LBA, "-" without one.
std::string LbaText(const std::optional<uint64_t>& lba);

}  // namespace kvx
