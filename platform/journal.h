// Entries in the system journal, through libsystemd.
#pragma once

#include <string>
#include <vector>

namespace kvx {

// Sends one entry of "NAME=value" fields (MESSAGE= among them) to the
// journal; 0, or a negative errno when no journal takes it.
int SendJournalEntry(const std::vector<std::string>& fields);

}  // namespace kvx
