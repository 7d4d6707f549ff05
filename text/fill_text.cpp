#include "text/fill_text.h"

namespace kvx {

std::string Fill(const std::string& pattern, std::initializer_list<std::string> arguments) {
  std::string filled;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const size_t index = i + 1 < pattern.size() ? static_cast<size_t>(pattern[i + 1] - '1') : arguments.size();
    if (pattern[i] == '%' && index < arguments.size()) {
      filled += *(arguments.begin() + index);
      ++i;
    } else {
      filled += pattern[i];
    }
  }
  return filled;
}

}  // namespace kvx
