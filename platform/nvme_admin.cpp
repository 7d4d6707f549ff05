#include "platform/nvme_admin.h"

#include <libnvme.h>

#include <cerrno>

namespace kvx {
namespace {

static_assert(sizeof(nvme_id_ctrl) == 4096 && sizeof(nvme_id_ns) == 4096);
static_assert(sizeof(nvme_smart_log) == 512 && sizeof(nvme_self_test_log) == 564);
static_assert(sizeof(nvme_error_log_page) == 64);

constexpr size_t kMaxErrorEntries = 256;  // ELPE is one byte

// libnvme: -1 with errno when the ioctl failed, a positive NVMe status
// when the controller answered with an error.
int ErrnoOf(int status) {
  if (status < 0) return errno;
  return status > 0 ? EIO : 0;
}

}  // namespace

bool NvmeAdminReadFits(NvmeAdminRead command, size_t length) {
  switch (command) {
    case NvmeAdminRead::IdentifyController:
    case NvmeAdminRead::IdentifyNamespace: return length == sizeof(nvme_id_ctrl);
    case NvmeAdminRead::SmartHealthLog: return length == sizeof(nvme_smart_log);
    case NvmeAdminRead::SelfTestLog: return length == sizeof(nvme_self_test_log);
    case NvmeAdminRead::ErrorLog:
      return length != 0 && length % sizeof(nvme_error_log_page) == 0 &&
             length / sizeof(nvme_error_log_page) <= kMaxErrorEntries;
  }
  return false;
}

int SendNvmeAdminRead(int fd, NvmeAdminRead command, void* data, size_t length) {
  if (data == nullptr || !NvmeAdminReadFits(command, length)) return EINVAL;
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
    case NvmeAdminRead::SelfTestLog:
      status = nvme_get_log_device_self_test(fd, static_cast<nvme_self_test_log*>(data));
      break;
    case NvmeAdminRead::ErrorLog:
      status = nvme_get_log_error(fd, static_cast<unsigned>(length / sizeof(nvme_error_log_page)),
                                  false, static_cast<nvme_error_log_page*>(data));
      break;
  }
  return ErrnoOf(status);
}

int SendNvmeDeviceSelfTest(int fd, uint8_t code) {
  nvme_dev_self_test_args args{};
  args.args_size = sizeof args;
  args.fd = fd;
  args.timeout = NVME_DEFAULT_IOCTL_TIMEOUT;
  args.nsid = NVME_NSID_ALL;
  args.stc = static_cast<nvme_dst_stc>(code);
  return ErrnoOf(nvme_dev_self_test(&args));
}

}  // namespace kvx
