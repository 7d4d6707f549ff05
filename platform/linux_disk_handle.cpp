#include "platform/linux_disk_handle.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/nvme_admin.h"
#include "platform/sysfs_block.h"

namespace kvx {

namespace {

constexpr unsigned kDriverSense = 0x08;  // driver_status bit: sense data is valid

int SgDirection(DataDirection direction) {
  switch (direction) {
    case DataDirection::FromDevice:
      return SG_DXFER_FROM_DEV;
    case DataDirection::ToDevice:
      return SG_DXFER_TO_DEV;
    case DataDirection::None:
      break;
  }
  return SG_DXFER_NONE;
}

// O_EXCL means nothing on a regular file, so the writers of an image keep
// each other out with a lock that lasts as long as the descriptor. False
// with errno set (EBUSY: another writer holds the image).
bool LockIfImage(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK) errno = EBUSY;
  return false;
}

// The kernel opens a read-only block device for writing and then fails
// every write: such a disk is refused at the open. False with EROFS.
bool WritableDevice(int fd) {
  int readOnly = 0;
  if (ioctl(fd, BLKROGET, &readOnly) != 0 || !readOnly) return true;
  errno = EROFS;
  return false;
}

}  // namespace

LinuxDiskHandle::LinuxDiskHandle(int fd, std::string path, std::string sysRoot)
    : fd_(fd), path_(std::move(path)), sysRoot_(std::move(sysRoot)) {}

LinuxDiskHandle::~LinuxDiskHandle() { close(fd_); }

bool LinuxDiskHandle::Fail() {
  lastError_ = errno;
  return false;
}

int64_t LinuxDiskHandle::Seek(int64_t offset) {
  const off_t position = lseek(fd_, static_cast<off_t>(offset), SEEK_SET);
  if (position < 0) Fail();
  return position;
}

int64_t LinuxDiskHandle::Read(void* buffer, size_t length) {
  ssize_t n;
  do {
    n = read(fd_, buffer, length);
  } while (n < 0 && errno == EINTR);
  if (n < 0) Fail();
  return n;
}

int64_t LinuxDiskHandle::Write(const void* buffer, size_t length) {
  ssize_t n;
  do {
    n = write(fd_, buffer, length);
  } while (n < 0 && errno == EINTR);
  if (n < 0) Fail();
  return n;
}

bool LinuxDiskHandle::Flush() { return fdatasync(fd_) == 0 || Fail(); }

std::unique_ptr<IoQueue> LinuxDiskHandle::OpenQueue(unsigned depth) {
  std::unique_ptr<IoQueue> ring = OpenUringQueue(fd_, depth);
  return ring ? std::move(ring) : OpenSerialQueue(*this, depth);
}

bool LinuxDiskHandle::AcceptsScsiCommands() {
  int version = 0;
  return ioctl(fd_, SG_GET_VERSION_NUM, &version) == 0 || Fail();
}

bool LinuxDiskHandle::ScsiCommand(ScsiRequest& request) {
  if (request.cdbLength == 0 || request.cdbLength > request.cdb.size()) {
    lastError_ = EINVAL;
    return false;
  }
  request.sense.fill(0);
  sg_io_hdr_t hdr{};
  hdr.interface_id = 'S';
  hdr.cmd_len = request.cdbLength;
  hdr.cmdp = request.cdb.data();
  hdr.dxfer_direction = SgDirection(request.direction);
  if (request.direction != DataDirection::None) {
    hdr.dxferp = request.data;
    hdr.dxfer_len = request.dataLength;
  }
  hdr.sbp = request.sense.data();
  hdr.mx_sb_len = static_cast<unsigned char>(request.sense.size());
  hdr.timeout = request.timeoutMs;
  // Not retried on EINTR: the command may have reached the device.
  if (ioctl(fd_, SG_IO, &hdr) != 0) return Fail();
  request.status = hdr.status;
  request.hostStatus = hdr.host_status;
  request.driverStatus = hdr.driver_status & ~kDriverSense;
  request.senseLength = hdr.sb_len_wr;
  request.residual = hdr.resid;
  return true;
}

bool LinuxDiskHandle::IsNvmeNamespace() {
  // Admin commands go only to an NVMe namespace, never to an image file or
  // another driver that might read the request its own way.
  struct stat st {};
  SysfsBlockDevice device;
  if (fstat(fd_, &st) != 0) return Fail();
  if (!S_ISBLK(st.st_mode) || !SysfsBlockTree(sysRoot_).FindByNumber(st.st_rdev, device) ||
      device.name.rfind("nvme", 0) != 0) {
    lastError_ = ENOTTY;
    return false;
  }
  return true;
}

bool LinuxDiskHandle::NvmeAdmin(NvmeAdminRead command, void* data, size_t length) {
  if (!IsNvmeNamespace()) return false;
  const int error = SendNvmeAdminRead(fd_, command, data, length);
  if (error == 0) return true;
  errno = error;
  return Fail();
}

bool LinuxDiskHandle::NvmeDeviceSelfTest(uint8_t code) {
  if (!IsNvmeNamespace()) return false;
  const int error = SendNvmeDeviceSelfTest(fd_, code);
  if (error == 0) return true;
  errno = error;
  return Fail();
}

bool LinuxDiskHandle::QueryProperties(DeviceProperties& out) {
  out = DeviceProperties{};
  struct stat st {};
  if (fstat(fd_, &st) != 0) return Fail();
  if (S_ISREG(st.st_mode)) {
    out.product = std::filesystem::path(path_).filename().string();
    out.sizeBytes = static_cast<uint64_t>(st.st_size);
    out.logicalBlockSize = 512;
    return true;
  }
  if (!S_ISBLK(st.st_mode)) {
    lastError_ = ENOTBLK;
    return false;
  }
  uint64_t size = 0;
  int blockSize = 0;
  if (ioctl(fd_, BLKGETSIZE64, &size) != 0 || ioctl(fd_, BLKSSZGET, &blockSize) != 0) {
    return Fail();
  }
  out.sizeBytes = size;
  out.logicalBlockSize = static_cast<uint32_t>(blockSize);
  // SCSI and ATA disks have vendor, model and rev; NVMe has model and firmware_rev.
  SysfsBlockDevice device;
  if (SysfsBlockTree(sysRoot_).FindByNumber(st.st_rdev, device)) {
    const std::string dir = device.dir + "/device/";
    ReadTrimmedText(dir + "vendor", out.vendor);
    ReadTrimmedText(dir + "model", out.product);
    if (!ReadTrimmedText(dir + "rev", out.revision))
      ReadTrimmedText(dir + "firmware_rev", out.revision);
  }
  return true;
}

bool LinuxDiskHandle::Attached() {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return Fail();
  SysfsBlockDevice device;
  return !S_ISBLK(st.st_mode) || SysfsBlockTree(sysRoot_).FindByNumber(st.st_rdev, device);
}

std::shared_ptr<DiskHandle> OpenBlockDevice(const std::string& path, bool forWriting, int* error,
                                            const std::string& sysRoot) {
  const int flags = (forWriting ? O_RDWR | O_EXCL : O_RDONLY) | O_CLOEXEC;
  int fd = open(path.c_str(), flags | O_DIRECT);
  if (fd < 0 && errno == EINVAL) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      fd = open(path.c_str(), flags);
    } else {
      errno = EINVAL;
    }
  }
  if (fd >= 0 && forWriting && (!WritableDevice(fd) || !LockIfImage(fd))) {
    const int lockError = errno;
    close(fd);
    fd = -1;
    errno = lockError;
  }
  if (fd < 0) {
    if (error) *error = errno;
    return nullptr;
  }
  return std::make_shared<LinuxDiskHandle>(fd, path, sysRoot);
}

}  // namespace kvx
