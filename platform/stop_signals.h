// The signals that ask the program to end (SIGINT, SIGTERM, SIGHUP). While
// the program holds nothing that must be given back (start-up), one ends
// the process at once; from DeferStopSignals on, each becomes a byte on a
// pipe that the event loop watches, so that a run is stopped and what it
// holds given back instead of the process dying with the machine's power
// scheme switched or a test file left behind.
#pragma once

namespace kvx {

// Installs the handlers once. Until DeferStopSignals, a stop signal writes
// "Korvex Pro: stopped by <signal>" to standard error and ends the process
// with exitStatus. Returns the read end of the pipe (non-blocking), or -1
// when no pipe could be made (the signals then keep their defaults).
int WatchStopSignals(int exitStatus);

// From now on stop signals wait on the pipe for the event loop.
void DeferStopSignals();

// The read end of the pipe, or -1 before WatchStopSignals.
int StopSignalPipe();

// The next signal number waiting on fd; 0 when none is.
int TakeStopSignal(int fd);

}  // namespace kvx
