#include "jobs/erase_json.h"

#include <QJsonArray>

#include "jobs/report_json.h"

namespace kvx {

QString PatternText(const ErasePassPattern& pattern) {
  if (pattern.random) return QStringLiteral("random");
  const auto hex = [](uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); };
  if (pattern.bytes[0] == pattern.bytes[1] && pattern.bytes[1] == pattern.bytes[2])
    return hex(pattern.bytes[0]);
  return hex(pattern.bytes[0]) + ' ' + hex(pattern.bytes[1]) + ' ' + hex(pattern.bytes[2]);
}

QJsonObject JsonReport(const EraseResult& result) {
  QJsonArray passes;
  for (const ErasePassResult& pass : result.passes) {
    passes.append(QJsonObject{
        {"number", pass.number},
        {"pattern", PatternText(pass.pattern)},
        {"bytes", JsonCount(pass.bytes)},
        {"seconds", pass.seconds},
        {"errors", pass.errors},
        {"done", pass.done},
    });
  }
  QJsonArray mismatches;
  for (uint64_t lba : result.verify.firstMismatches) mismatches.append(JsonCount(lba));
  const bool known = result.method >= 0 && result.method < kEraseMethodCount;
  return QJsonObject{
      {"method", known ? QString::fromLatin1(kEraseMethods[result.method].keyword) : QString()},
      {"first_pass", result.firstPass},
      {"last_pass", result.lastPass},
      {"passes", passes},
      {"fast", result.fast},
      {"verify", QJsonObject{
                     {"asked", result.verify.asked},
                     {"done", result.verify.done},
                     {"bytes", JsonCount(result.verify.bytes)},
                     {"errors", result.verify.errors},
                     {"first_mismatch_lbas", mismatches},
                 }},
      {"finished", result.finished},
      {"seconds", result.seconds},
  };
}

}  // namespace kvx
