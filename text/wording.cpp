#include "text/wording.h"

namespace kvx {

std::string SourceWording(const char* source) { return source; }

std::string Fill(std::string text, std::initializer_list<std::string> arguments) {
  std::string filled;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t index = i + 1 < text.size() ? static_cast<size_t>(text[i + 1] - '1') : arguments.size();
    if (text[i] == '%' && index < arguments.size()) {
      filled += *(arguments.begin() + index);
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

}  // namespace kvx
