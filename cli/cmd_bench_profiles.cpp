// korvex bench --profile: the queue-depth profiles through io_uring on a
// disk (reading; writing only a disk with nothing on it, confirmed) or on
// a test file of their own on a mounted volume (reading and writing).
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/cli_write.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "jobs/exit_status.h"
#include "jobs/profile_engine.h"
#include "jobs/profile_json.h"
#include "jobs/profile_report.h"
#include "platform/test_file.h"

namespace kvx::cli {

namespace {

constexpr const char* kCommand = "bench";

int Refuse(const std::string& message) {
  std::fprintf(stderr, "korvex bench: %s\n", message.c_str());
  return kExitUsage;
}

// The test's region: --size MiB or 1 GiB, no more than the target holds,
// a whole number of MiB; 0 when it cannot hold one.
uint64_t SpanOf(uint64_t asked, uint64_t available) {
  return std::min(asked, available) & ~((uint64_t{1} << 20) - 1);
}

ProgressFigures Figures(const ProfileResult& r, size_t total) {
  ProgressFigures figures;
  figures.percent = total ? 100.0 * static_cast<double>(r.profiles.size()) / static_cast<double>(total) : 0;
  if (!r.profiles.empty()) {
    figures.bytesPerSecond = r.profiles.back().bytesPerSecond;
    figures.note = std::string(r.profiles.back().shape.name) + (r.profiles.back().write ? " write" : " read");
  }
  return figures;
}

}  // namespace

int RunBenchProfiles(const ParsedArgs& args, std::string_view usage) {
  ProfileRequest request;
  request.set = *args.Value("profile");
  request.shapes = ProfileSet(request.set);
  if (request.shapes.empty())
    return UsageError(kCommand, "--profile takes default or nvme, not " + request.set, usage);
  uint64_t asked = kProfileSpanBytes;
  if (const auto size = args.Value("size")) {
    const auto mib = ParseInteger(*size, 1, 1 << 24);
    if (!mib) return UsageError(kCommand, "--size takes MiB from 1 on, not " + *size, usage);
    asked = static_cast<uint64_t>(*mib) << 20;
  }
  if (const auto seconds = args.Value("seconds")) {
    const auto whole = ParseInteger(*seconds, 1, 600);
    if (!whole) return UsageError(kCommand, "--seconds takes 1 to 600, not " + *seconds, usage);
    request.seconds = static_cast<double>(*whole);
  }
  const auto mount = args.Value("mount");
  if (mount && (!args.common.devices.empty() || args.common.diskIndex >= 0))
    return UsageError(kCommand, "name a disk or a volume (--mount), not both", usage);
  if (mount && args.Has("write"))
    return UsageError(kCommand, "--write is for a whole disk: a volume's test file is always written", usage);

  int status = 0;
  std::string folder;
  const std::unique_ptr<OpenedDisk> opened =
      mount ? OpenMountedVolume(kCommand, args.common, *mount, usage, folder, status)
            : OpenNamedDisk(kCommand, args.common, usage, status);
  if (!opened) return status;
  const DriveRecord& disk = *opened->drive;
  request.model = disk.model;

  LinuxTestFolder files;
  std::unique_ptr<TestFile> file;
  std::shared_ptr<DiskHandle> handle = disk.handle;
  if (mount) {
    request.onFile = true;
    request.writes = true;
    request.spanBytes = SpanOf(asked, static_cast<uint64_t>(std::max<int64_t>(files.FreeBytes(folder), 0)) / 2);
    if (request.spanBytes == 0) return Refuse(folder + " has no room for a test file");
    TestFileRefusal refusal = TestFileRefusal::kNone;
    file = files.CreateUnsynced(folder, refusal);
    if (!file) {
      return Refuse(refusal == TestFileRefusal::kNoDirectIo
                        ? folder + ": the filesystem cannot move a file past its cache"
                        : "cannot create a test file in " + folder + ": " + std::strerror(errno));
    }
    request.target = file->Path();
    request.openQueue = [&file](unsigned depth) { return file->OpenQueue(depth); };
  } else {
    request.target = disk.devicePath;
    request.spanBytes = SpanOf(asked, disk.sectorCount * disk.bytesPerSector);
    if (request.spanBytes == 0) return Refuse(disk.devicePath + " is smaller than 1 MiB");
    if (args.Has("write")) {
      const std::string name = ConfirmationName(disk);
      const auto typed = args.Value("yes-erase");
      if (!typed || *typed != name)
        return Refuse("the write profiles overwrite the first " + std::to_string(request.spanBytes >> 20) +
                      " MiB of " + disk.devicePath + "; to go on, add --yes-erase " + name);
      WriteAccess access = OpenForWriting(*opened->system, disk);
      if (!access.handle) return Refuse(RefusalText(access, disk, "written"));
      handle = std::move(access.handle);
      request.writes = true;
    }
    request.openQueue = [&handle](unsigned depth) { return handle->OpenQueue(depth); };
  }

  const size_t total = request.shapes.size() * (request.writes ? 2 : 1);
  ProgressLine progress(args.common.quiet);
  const CliOutcome<ProfileResult> outcome = RunWorker<ProfileResult, ProfileResult>(
      [&request](RunFeed<ProfileResult>& feed) { return RunProfiles(request, feed); },
      [&](const ProfileResult& r) { progress.Show(Figures(r, total)); });
  progress.Done();
  handle.reset();
  file.reset();

  const RunOutcome<ProfileResult>& run = outcome.run;
  const RunReport report{kCommand, kCommand, &disk, outcome.started, outcome.ended,
                         run.end, run.error, false, outcome.signal};
  return FinishRun(args.common, report, JsonReport(run.result), TextReport(run.result));
}

}  // namespace kvx::cli
