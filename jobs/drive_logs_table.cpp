#include "jobs/drive_logs_table.h"

#include <cstdio>

#include "jobs/self_test_texts.h"
#include "text/fill_text.h"

namespace kvx {
namespace {

std::string Hex(unsigned value, int digits) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

template <class T>
std::string OrDash(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "-";
}

}  // namespace

std::string LbaText(const std::optional<uint64_t>& lba) { return OrDash(lba); }

LogTable SelfTestLogTable(const std::vector<SelfTestEntry>& entries, Wording wording) {
  LogTable table{{wording(KVX_TRANSLATE_NOOP("kvx", "编号")), wording(KVX_TRANSLATE_NOOP("kvx", "类型")),
                  wording(KVX_TRANSLATE_NOOP("kvx", "状态")), wording(KVX_TRANSLATE_NOOP("kvx", "剩余")),
                  wording(KVX_TRANSLATE_NOOP("kvx", "通电时间")),
                  wording(KVX_TRANSLATE_NOOP("kvx", "首个错误 LBA"))},
                 {6, 18, 24, 8, 12, 0}, {}, {}};
  for (size_t i = 0; i < entries.size(); ++i) {
    const SelfTestEntry& e = entries[i];
    const std::string kind = wording(SelfTestKindText(e.kind));
    table.rows.push_back({std::to_string(i + 1),
                          e.captive ? Fill(wording(KVX_TRANSLATE_NOOP("kvx", "%1（独占）")), {kind}) : kind,
                          wording(SelfTestStatusText(e.status)),
                          e.remainingPercent ? std::to_string(*e.remainingPercent) + "%" : "-",
                          std::to_string(e.lifetimeHours), LbaText(e.firstErrorLba)});
    table.failed.push_back(SelfTestFailed(e.status));
  }
  return table;
}

LogTable ErrorLogTable(const ErrorLog& log, bool nvme, Wording wording) {
  LogTable table;
  const std::string number = wording(KVX_TRANSLATE_NOOP("kvx", "编号"));
  const std::string status = wording(KVX_TRANSLATE_NOOP("kvx", "状态"));
  if (nvme) {
    table.headings = {number, "LBA", status, wording(KVX_TRANSLATE_NOOP("kvx", "队列")),
                      wording(KVX_TRANSLATE_NOOP("kvx", "命令 ID"))};
    table.widths = {10, 16, 10, 10, 0};
    for (const ErrorLogEntry& e : log.entries)
      table.rows.push_back({std::to_string(e.number), LbaText(e.lba), Hex(e.nvmeStatus, 4),
                            std::to_string(e.queueId), std::to_string(e.commandId)});
  } else {
    table.headings = {number, "LBA", wording(KVX_TRANSLATE_NOOP("kvx", "通电时间")),
                      wording(KVX_TRANSLATE_NOOP("kvx", "命令时间 (ms)")),
                      wording(KVX_TRANSLATE_NOOP("kvx", "命令")),
                      wording(KVX_TRANSLATE_NOOP("kvx", "错误")), status};
    table.widths = {8, 16, 12, 16, 8, 8, 0};
    for (const ErrorLogEntry& e : log.entries)
      table.rows.push_back({std::to_string(e.number), LbaText(e.lba), OrDash(e.lifetimeHours),
                            OrDash(e.timestampMs), Hex(e.command, 2), Hex(e.error, 2), Hex(e.status, 2)});
  }
  table.failed.assign(table.rows.size(), false);
  return table;
}

std::string OfferedTestsText(const SelfTestSupport& s) {
  std::string text;
  const auto add = [&](bool offered, SelfTestKind kind) {
    if (offered) text += (text.empty() ? "" : "、") + std::string(SelfTestKindText(kind));
  };
  add(s.shortTest, SelfTestKind::kShort);
  add(s.extended, SelfTestKind::kExtended);
  add(s.conveyance, SelfTestKind::kConveyance);
  return text.empty() ? "不支持" : text;
}

}  // namespace kvx
