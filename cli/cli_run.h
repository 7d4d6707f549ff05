// A korvex run: the engine's worker on its own thread, stopped by a stop
// signal (SIGINT, SIGTERM, SIGHUP) at its next poll, and its report printed
// as text or JSON with the exit status that carries the verdict.
#pragma once

#include <QJsonObject>

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "cli/cli_options.h"
#include "disk/drive_record.h"
#include "jobs/report_json.h"
#include "jobs/run_feed.h"

namespace kvx::cli {

// Waits until doneFd is readable; a stop signal meanwhile asks stop to
// stop (the worker answers at its next poll). The signal that asked, or 0.
int WaitForWorker(int doneFd, std::stop_source& stop);

// A run's outcome and the signal that stopped it.
template <class Result>
struct CliOutcome {
  RunOutcome<Result> run;
  int signal = 0;
  WallClock::time_point started;
  WallClock::time_point ended;
};

// Runs body on a worker thread; onSnapshot is called there (it prints
// progress and must not wait for anyone).
template <class Snapshot, class Result>
CliOutcome<Result> RunWorker(std::function<RunOutcome<Result>(RunFeed<Snapshot>&)> body,
                             std::function<void(const Snapshot&)> onSnapshot);

// How a run is reported.
struct RunReport {
  std::string_view command;  // "scan"
  std::string_view test;     // the JSON's test: "scan"
  const DriveRecord* drive = nullptr;
  WallClock::time_point started;
  WallClock::time_point ended;
  RunEnd end = RunEnd::kCompleted;
  RunError error;
  bool trouble = false;  // what the completed run found says the drive is in trouble
  int signal = 0;
};

// Prints the JSON document (--json) or the text report (CR LF lines
// printed as LF) to standard output, why a failed run failed and a stop
// signal to standard error, and returns the exit status.
int FinishRun(const CommonOptions& options, const RunReport& report, const QJsonObject& result,
              const std::string& textReport);

// Writes the whole of bytes to standard output; false (and a message)
// when it cannot, as on a full disk behind a redirection.
bool PrintOut(std::string_view bytes);

// ---------------------------------------------------------------------

namespace detail {
// An eventfd the worker signals when it is done.
int MakeDoneFd();
void SignalDone(int fd);
void CloseFd(int fd);
}  // namespace detail

template <class Snapshot, class Result>
CliOutcome<Result> RunWorker(std::function<RunOutcome<Result>(RunFeed<Snapshot>&)> body,
                             std::function<void(const Snapshot&)> onSnapshot) {
  CliOutcome<Result> outcome;
  outcome.started = WallClock::now();
  std::stop_source stop;
  const int doneFd = detail::MakeDoneFd();
  std::thread worker([&] {
    RunFeed<Snapshot> feed(stop.get_token(), [&](Snapshot s) {
      if (onSnapshot) onSnapshot(s);
    });
    outcome.run = body(feed);
    detail::SignalDone(doneFd);
  });
  outcome.signal = WaitForWorker(doneFd, stop);
  worker.join();
  detail::CloseFd(doneFd);
  outcome.ended = WallClock::now();
  return outcome;
}

}  // namespace kvx::cli
