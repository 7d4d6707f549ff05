#include "text/number_text.h"

#include <charconv>
#include <limits>

namespace kvx {

std::string FixedText(double value, int decimals) {
  // Room for the largest double's integer digits, a sign, the dot and the decimals.
  std::string text(std::numeric_limits<double>::max_exponent10 + 3 + decimals, '\0');
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                    std::chars_format::fixed, decimals);
  text.resize(static_cast<size_t>(result.ptr - text.data()));
  return text;
}

}  // namespace kvx
