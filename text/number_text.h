// Numbers as reports and labels write them: a report is a stored file, so
// its numbers read the same whatever LC_NUMERIC the user runs with.
#pragma once

#include <string>

namespace kvx {

// The value with decimals digits after a dot, as "%.*f" writes it in the C
// locale (rounded to nearest, ties to even): FixedText(41.3, 1) is "41.3".
std::string FixedText(double value, int decimals);

}  // namespace kvx
