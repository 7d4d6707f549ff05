#include "platform/journal.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <systemd/sd-journal.h>

#include <cerrno>

namespace kvx {

int SendJournalEntry(const std::vector<std::string>& fields) {
  // libsystemd drops an entry without a word when no journald listens.
  struct stat socket;
  if (stat("/run/systemd/journal/socket", &socket) != 0) return -errno;
  if (!S_ISSOCK(socket.st_mode)) return -ENOTSOCK;
  std::vector<iovec> parts;
  parts.reserve(fields.size());
  // sd_journal_sendv takes each field as it is, so a value may hold any byte.
  for (const std::string& field : fields)
    parts.push_back({const_cast<char*>(field.data()), field.size()});
  return sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
}

}  // namespace kvx
