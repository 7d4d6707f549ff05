// The file name proposed for a saved picture of the main window.
#pragma once

#include <string>
#include <string_view>

namespace kvx {

// "Korvex_<caption>_<model>" (UTF-8 in), taken in GBK bytes, with every
// byte a file name should not hold ("/\?*<>|: ") or outside printable
// ASCII replaced by "_": a Chinese caption of two characters gives four.
std::string ScreenshotFileName(std::string_view caption, std::string_view model);

}  // namespace kvx
