#include "text/screenshot_name.h"

#include <cstring>

#include "text/gbk_text.h"

namespace kvx {

std::string ScreenshotFileName(std::string_view caption, std::string_view model) {
  std::string utf8 = "Korvex_";
  utf8.append(caption).append("_").append(model);
  std::string name = Utf8ToGbk(utf8);
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || std::strchr("/\\?*<>|: ", c)) c = '_';
  }
  return name;
}

}  // namespace kvx
