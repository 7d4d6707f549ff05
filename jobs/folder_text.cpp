#include "jobs/folder_text.h"

#include <algorithm>
#include <cerrno>

#include "text/fill_text.h"
#include "text/number_text.h"

namespace kvx {

namespace {

constexpr uint64_t kYellowBytes = 1'000'000'000;
// h = s × 32 / 100,000,000,000, without the product's overflow.
constexpr uint64_t kBytesPerPinkStep = 100'000'000'000 / 32;

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The length of the valid UTF-8 sequence at the start of s, 0 when invalid.
size_t Utf8Length(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t lowest = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, lowest = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string FolderSizeText(uint64_t bytes, Wording wording) {
  if (bytes == 0) return "0";
  if (bytes < 1024) return FixedText(static_cast<double>(bytes), 0) + " " + wording(KVX_TRANSLATE_NOOP("kvx", "字节"));
  static constexpr const char* kUnits[] = {"KB", "MB", "GB"};
  int unit = 0;
  while (unit < 2 && bytes >= (uint64_t{1} << (10 * (unit + 2)))) ++unit;
  const double x = static_cast<double>(bytes) / static_cast<double>(uint64_t{1} << (10 * (unit + 1)));
  const int decimals = x < 10 ? 2 : x < 100 ? 1 : 0;
  return FixedText(x, decimals) + " " + kUnits[unit];
}

uint32_t FolderRowColor(uint64_t bytes) {
  if (bytes <= kYellowBytes) {
    const uint32_t red = static_cast<uint32_t>(bytes * 31 / kYellowBytes - 32) & 0xFF;
    return Rgb(red, 0xFF, 0xE0);
  }
  const uint64_t h = std::min<uint64_t>(bytes / kBytesPerPinkStep, 31);
  return Rgb(0xFF, 0xFF - static_cast<uint32_t>(h), 0xE0);
}

int32_t FolderShare(uint64_t foundBytes, uint64_t usedBytes) {
  if (usedBytes == 0) return 0;
  const unsigned __int128 share = static_cast<unsigned __int128>(foundBytes) * 1000 / usedBytes;
  return static_cast<int32_t>(std::min<unsigned __int128>(share, 999));
}

std::string FolderStatusText(uint64_t bytes, int64_t files, int64_t folders, int64_t unreadable,
                             Wording wording) {
  std::string text = Fill(wording(KVX_TRANSLATE_NOOP("kvx", "%1，%2 个文件，%3 个文件夹")),
                          {FolderSizeText(bytes, wording), std::to_string(files), std::to_string(folders)});
  if (unreadable > 0)
    text += Fill(wording(KVX_TRANSLATE_NOOP("kvx", "，%1 个文件夹无法读取")), {std::to_string(unreadable)});
  return text;
}

std::string FolderFailureText(int error, Wording wording) {
  const std::string why =
      error == EMFILE || error == ENFILE ? wording(KVX_TRANSLATE_NOOP("kvx", "打开的文件过多"))
      : error == ENOMEM                  ? wording(KVX_TRANSLATE_NOOP("kvx", "内存不足"))
                                         : Fill(wording(KVX_TRANSLATE_NOOP("kvx", "错误 %1")), {std::to_string(error)});
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "扫描未完成：%1")), {why});
}

std::string VisibleName(std::string_view raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(raw.size());
  while (!raw.empty()) {
    const auto lead = static_cast<unsigned char>(raw[0]);
    const size_t length = lead < 0x20 || lead == 0x7F ? 0 : Utf8Length(raw);
    if (length == 0) {
      out += "\\x";
      out += kHex[lead >> 4];
      out += kHex[lead & 0xF];
      raw.remove_prefix(1);
    } else {
      out.append(raw.substr(0, length));
      raw.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace kvx
