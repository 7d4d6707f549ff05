#include "platform/volume_probe.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <unistd.h>

namespace kvx {

namespace {

// One read-only descriptor with a libblkid probe on it.
class Probe {
 public:
  explicit Probe(const std::string& path, uint64_t offset = 0, uint64_t size = 0)
      : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)),
        probe_(fd_ >= 0 ? blkid_new_probe() : nullptr) {
    if (probe_ && blkid_probe_set_device(probe_, fd_, static_cast<blkid_loff_t>(offset),
                                         static_cast<blkid_loff_t>(size)) != 0) {
      blkid_free_probe(probe_);
      probe_ = nullptr;
    }
  }
  ~Probe() {
    if (probe_) blkid_free_probe(probe_);
    if (fd_ >= 0) close(fd_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  blkid_probe get() const { return probe_; }

  std::string Value(const char* name) const {
    const char* data = nullptr;
    if (blkid_probe_lookup_value(probe_, name, &data, nullptr) != 0 || !data) return {};
    return data;
  }

 private:
  int fd_;
  blkid_probe probe_;
};

}  // namespace

bool ProbeSignature(const std::string& path, VolumeSignature& out, uint64_t offset, uint64_t size) {
  Probe probe(path, offset, size);
  if (!probe.get()) return false;
  blkid_probe_enable_superblocks(probe.get(), 1);
  blkid_probe_set_superblocks_flags(probe.get(),
                                    BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
  blkid_probe_enable_partitions(probe.get(), 0);
  if (blkid_do_safeprobe(probe.get()) != 0) return false;
  out.type = probe.Value("TYPE");
  out.label = probe.Value("LABEL");
  out.uuid = probe.Value("UUID");
  return !out.type.empty();
}

bool HasAnySignature(const std::string& path) {
  Probe probe(path);
  if (!probe.get()) return true;
  blkid_probe_enable_superblocks(probe.get(), 1);
  // A damaged superblock still means the device is someone's data.
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_BADCSUM);
  blkid_probe_enable_partitions(probe.get(), 1);
  // 1 is "nothing found"; 0 found, -2 several (ambivalent), -1 error.
  return blkid_do_safeprobe(probe.get()) != 1;
}

std::vector<TablePartition> ReadPartitionTable(const std::string& path) {
  std::vector<TablePartition> partitions;
  Probe probe(path);
  if (!probe.get()) return partitions;
  blkid_probe_enable_partitions(probe.get(), 1);
  blkid_partlist list = blkid_probe_get_partitions(probe.get());
  if (!list) return partitions;
  const int count = blkid_partlist_numof_partitions(list);
  for (int i = 0; i < count; ++i) {
    blkid_partition entry = blkid_partlist_get_partition(list, i);
    if (!entry) continue;
    // libblkid gives starts and sizes in 512-byte sectors.
    partitions.push_back({blkid_partition_get_partno(entry),
                          static_cast<uint64_t>(blkid_partition_get_start(entry)) * 512,
                          static_cast<uint64_t>(blkid_partition_get_size(entry)) * 512});
  }
  return partitions;
}

}  // namespace kvx
