// Replacing a file whole: the new content goes to a file of its own beside
// the old one and is renamed over it, so the old file stays whole until the
// new one is, and a link planted at either name is never followed.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace kvx {

// Replaces name in the open folder by a file holding bytes, with the given
// permission bits (else 0666 less the umask), synced together with the
// folder. False on failure, with errno kept and nothing left behind.
bool ReplaceFileIn(int folder, const std::string& name, std::string_view bytes,
                   std::optional<mode_t> mode);

}  // namespace kvx
