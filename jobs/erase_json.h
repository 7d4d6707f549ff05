// The erase's JSON report: the `result` object of its document.
#pragma once

#include <QJsonObject>

#include "jobs/erase_result.h"

namespace kvx {

// method (its keyword), first_pass, last_pass, passes[] (number, pattern,
// bytes, seconds, errors, done), verify (asked, done, bytes, errors,
// first_mismatch_lbas), finished and seconds.
QJsonObject JsonReport(const EraseResult& result);

// "random", or the pass's bytes in hexadecimal: "00", "92 49 24".
QString PatternText(const ErasePassPattern& pattern);

}  // namespace kvx
