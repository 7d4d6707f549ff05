// Texts composed from a marked pattern, so that a translation may put the
// pieces in its own order.
#pragma once

#include <initializer_list>
#include <string>

namespace kvx {

// pattern with %1, %2 ... replaced by the arguments in order; any other %
// stays as it is.
std::string Fill(const std::string& pattern, std::initializer_list<std::string> arguments);

}  // namespace kvx
