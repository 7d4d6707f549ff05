// The frame of every JSON report: one document per run, UTF-8, numbers in
// base units (bytes, bytes per second, microseconds, LBAs), times in ISO
// 8601 UTC, the schema's version; each test's serializer fills `result`.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "disk/drive_record.h"

namespace kvx {

// The schema the documents follow (schema/korvex-report.schema.json).
inline constexpr std::string_view kReportSchema = "korvex-report/1";

using WallClock = std::chrono::system_clock;

// "2026-12-25T15:04:05.123Z".
QString IsoUtc(WallClock::time_point when);

// A string the report holds as it came (model, serial, path); bytes that
// are no UTF-8 become U+FFFD.
QString JsonText(std::string_view text);

// A 64-bit count exactly: a JSON number holds integers exactly up to 2^53,
// which every count of bytes or sectors of a real disk is below.
inline QJsonValue JsonCount(uint64_t n) { return QJsonValue(static_cast<qint64>(n)); }

// The bus a disk hangs on: bus, speed, lanes (PCI Express), and
// ceiling_bytes_per_s, null where none is known.
QJsonObject LinkJson(const BusLink& link);

// The disk a report is about: path, model, serial, firmware, size_bytes,
// logical_sector_bytes, its volumes and its link.
QJsonObject DeviceJson(const DriveRecord& drive);

// The whole document: schema, program.version, device (when there is one),
// test, started, ended, result; plus error when the run failed.
struct ReportFrame {
  std::string_view test;  // "bench", "health", ...
  const DriveRecord* drive = nullptr;
  WallClock::time_point started;
  WallClock::time_point ended;
  std::string_view outcome;  // "completed", "stopped", "failed", "disk_gone", "write_refused"
  int errnum = 0;            // of a failed run
  std::string_view errorContext;
  std::string_view program = "korvex";  // the program that ran it
};
QJsonObject ReportDocument(const ReportFrame& frame, QJsonObject result);

// The document's bytes, indented, ending in a newline.
std::string JsonBytes(const QJsonObject& document);

}  // namespace kvx
