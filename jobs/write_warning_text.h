// The texts of the write-warning dialog shown before any write to a disk.
#pragma once

#include "platform/wording.h"

#include <string>

#include "disk/drive_record.h"

namespace kvx {

// String table entries 107 to 111.
inline constexpr const char* kWriteDisabledText =
    KVX_TRANSLATE_NOOP("kvx", "写入功能关闭。\n如果要打开写入功能，请删除所有分区。\n 请查看手册获得更多的支持信息。");
inline constexpr const char* kWriteWarningText =
    KVX_TRANSLATE_NOOP("kvx", "警告！\n这个过程会移动磁盘上所有数据！\n是否决定继续？");
inline constexpr const char* kErrorCaption = KVX_TRANSLATE_NOOP("kvx", "错误！");
inline constexpr const char* kWarningCaption = KVX_TRANSLATE_NOOP("kvx", "警告！");
inline constexpr const char* kDeviceWord = KVX_TRANSLATE_NOOP("kvx", "设备");

// "设备: <model> (<n> MB)", or "(<n> GB)" above 1000 decimal megabytes:
// the disk as the disk selector names it.
std::string WriteWarningDeviceLine(const DriveRecord& disk, Wording tr = SourceWording);

}  // namespace kvx
