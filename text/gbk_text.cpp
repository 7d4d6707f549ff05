#include "text/gbk_text.h"

#include <iconv.h>

#include <cerrno>

namespace kvx {
namespace {

// Bytes that one refused character at s occupies: a well-formed sequence
// (a character the target lacks) is skipped whole, a broken one byte by byte.
size_t Utf8SkipLength(const unsigned char* s, size_t left) {
  const unsigned char b = s[0];
  const size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 1;
  if (n > left) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((s[i] & 0xC0) != 0x80) return 1;
  return n;
}

size_t GbkSkipLength(const unsigned char* s, size_t left) {
  const bool pair = left >= 2 && s[0] >= 0x81 && s[0] <= 0xFE && s[1] >= 0x40 && s[1] <= 0xFE && s[1] != 0x7F;
  return pair ? 2 : 1;
}

// Converts with iconv; at every byte iconv refuses, appends one '?' and goes
// on after the character that starts there.
std::string Convert(const char* to, const char* from, std::string_view in,
                    size_t (*skipLength)(const unsigned char*, size_t)) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL (a sequence cut short at the end): one '?' for it.
    const size_t skip = skipLength(reinterpret_cast<const unsigned char*>(src), srcLeft);
    out.push_back('?');
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  return Convert("GBK", "UTF-8", utf8, Utf8SkipLength);
}

std::string GbkToUtf8(std::string_view gbk) {
  return Convert("UTF-8", "GBK", gbk, GbkSkipLength);
}

size_t GbkWidth(std::string_view utf8) { return Utf8ToGbk(utf8).size(); }

std::string PadToGbkWidth(std::string_view utf8, size_t width) {
  std::string out(utf8);
  const size_t have = GbkWidth(utf8);
  if (have < width) out.append(width - have, ' ');
  return out;
}

std::string CutToGbkWidth(std::string_view utf8, size_t width) {
  if (GbkWidth(utf8) <= width) return std::string(utf8);
  std::string out;
  size_t used = 0;
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = Utf8SkipLength(reinterpret_cast<const unsigned char*>(utf8.data()) + i,
                                    utf8.size() - i);
    const size_t w = GbkWidth(utf8.substr(i, n));
    if (used + w > width) break;
    out.append(utf8.substr(i, n));
    used += w;
    i += n;
  }
  return out;
}

}  // namespace kvx
