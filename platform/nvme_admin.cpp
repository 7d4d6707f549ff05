#include "platform/nvme_admin.h"

#include <libnvme.h>

#include <cerrno>

namespace kvx {

static_assert(sizeof(nvme_id_ctrl) == 4096 && sizeof(nvme_id_ns) == 4096);
static_assert(sizeof(nvme_smart_log) == 512);

size_t NvmeAdminReadSize(NvmeAdminRead command) {
  return command == NvmeAdminRead::SmartHealthLog ? sizeof(nvme_smart_log) : sizeof(nvme_id_ctrl);
}

int SendNvmeAdminRead(int fd, NvmeAdminRead command, void* data, size_t length) {
  if (data == nullptr || length != NvmeAdminReadSize(command)) return EINVAL;
  // The namespace of a block device node; a controller node has none, and
  // is not an NVMe device at all when the ioctl is unknown to it.
  __u32 nsid = NVME_NSID_ALL;
  int status = 0;
  switch (command) {
    case NvmeAdminRead::IdentifyController:
      status = nvme_identify_ctrl(fd, static_cast<nvme_id_ctrl*>(data));
      break;
    case NvmeAdminRead::IdentifyNamespace:
      if (nvme_get_nsid(fd, &nsid) != 0) return errno;
      status = nvme_identify_ns(fd, nsid, static_cast<nvme_id_ns*>(data));
      break;
    case NvmeAdminRead::SmartHealthLog:
      // The controller-wide log: namespaces need not keep their own.
      status = nvme_get_log_smart(fd, NVME_NSID_ALL, false, static_cast<nvme_smart_log*>(data));
      break;
  }
  // libnvme: -1 with errno when the ioctl failed, a positive NVMe status
  // when the controller answered with an error.
  if (status < 0) return errno;
  return status > 0 ? EIO : 0;
}

}  // namespace kvx
