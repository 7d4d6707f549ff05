// The Folder Usage page's texts and colours, as pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wording.h"

namespace kvx {

// "0", "%.0f 字节" below 1,024, else KB, MB or GB with two, one or no decimals.
std::string FolderSizeText(uint64_t bytes, Wording wording = SourceWording);

// The row tint of a folder of that many bytes (COLORREF 0x00BBGGRR): light
// green at 0, light yellow at 1,000,000,000, light pink from about 97 GB.
uint32_t FolderRowColor(uint64_t bytes);

// Bytes found per 1,000 of the bytes in use, at most 999 while the walk
// runs; 0 when nothing in use could be measured.
int32_t FolderShare(uint64_t foundBytes, uint64_t usedBytes);

// "%s，%d 个文件，%d 个文件夹" with the size text of the bytes, followed by
// "，%d 个文件夹无法读取" when some folders could not be read.
std::string FolderStatusText(uint64_t bytes, int64_t files, int64_t folders, int64_t unreadable,
                             Wording wording = SourceWording);

// "扫描未完成：" and why a walk that stopped on error (an errno) could not go on.
std::string FolderFailureText(int error, Wording wording = SourceWording);

// A file name as the tree shows it: bytes that are not valid UTF-8 and
// control characters (a newline would break the report's lines) as \xNN.
std::string VisibleName(std::string_view raw);

}  // namespace kvx
