// The pictures of the windows, compiled into the program from
// resources/korvexpro.qrc.
#pragma once

namespace kvx {

// Makes the pictures reachable under ":/" (needed once, before the first
// window is built, because they live in a static library).
void InitResources();

}  // namespace kvx
