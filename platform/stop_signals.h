// The signals that ask the program to end (SIGINT, SIGTERM, SIGHUP), turned
// into bytes on a pipe that the event loop watches, so that a run is
// stopped and what it holds given back instead of the process dying with
// the machine's power scheme switched or a test file left behind.
#pragma once

namespace kvx {

// Installs the handlers once; the read end of the pipe (non-blocking), or
// -1 when no pipe could be made (the signals then keep their defaults).
int WatchStopSignals();

// The next signal number waiting on fd; 0 when none is.
int TakeStopSignal(int fd);

}  // namespace kvx
