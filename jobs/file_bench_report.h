// The File Benchmark page's texts: the file-size items and the report.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "jobs/file_bench_engine.h"
#include "jobs/file_bench_result.h"

namespace kvx {

// A test file's size as the list shows it: "32 KB" … "512 MB".
std::string FileSizeText(int64_t bytes);
// The file-size list's item for index (0 to 14).
std::string FileSizeItemText(int index);

// The report: a title naming the disk, the drive and file-size lines, then
// the 15 read and the 15 write results (0 KB/s where none was measured),
// every line ending in CR LF.
std::string FileBenchReport(const std::string& model, const std::string& driveText,
                            const std::string& fileSizeText,
                            const std::array<int64_t, kFileBenchSizes>& readKBps,
                            const std::array<int64_t, kFileBenchSizes>& writeKBps);

// The report of a run's result.
std::string TextReport(const FileBenchResult& result);

}  // namespace kvx
