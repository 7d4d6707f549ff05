#include "platform/device_path.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "tests/fakes/temp_tree.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

constexpr uid_t kNobody = 65534;

// DevicePathProblem as an ordinary user sees it: root reads every file,
// so a root test asks from a child that has dropped to nobody.
int ProblemAsOrdinaryUser(const std::string& path) {
  if (geteuid() != 0) return DevicePathProblem(path);
  const pid_t child = fork();
  if (child == 0) {
    const bool dropped = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
    _exit(dropped ? DevicePathProblem(path) : 255);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

TEST(DevicePathProblem, AcceptsDisksAndImagesOnly) {
  test::TempTree tree;
  ASSERT_FALSE(tree.root().empty());
  // The scratch tree is reachable for the ordinary user of the last row.
  ASSERT_EQ(0, chmod(tree.root().c_str(), 0755));
  tree.Write("disk.img", std::string(4096, '\0'));
  tree.MakeDir("folder");
  ASSERT_EQ(0, mkfifo(tree.Path("fifo").c_str(), 0600));
  ASSERT_TRUE(MakeSocket(tree.Path("socket")));
  tree.Write("private.img", std::string(4096, '\0'));
  ASSERT_EQ(0, chmod(tree.Path("private.img").c_str(), 0600));
  if (geteuid() != 0) {
    ASSERT_EQ(0, chmod(tree.Path("private.img").c_str(), 0));
  }

  const struct {
    const char* name;
    std::string path;
    int expected;
    std::function<int(const std::string&)> check = DevicePathProblem;
  } cases[] = {
      {"regular file", tree.Path("disk.img"), 0},
      // Opening a FIFO for reading would wait for a writer for ever.
      {"FIFO", tree.Path("fifo"), ENOTBLK},
      {"socket", tree.Path("socket"), ENOTBLK},
      {"directory", tree.Path("folder"), EISDIR},
      {"character device", "/dev/null", ENOTBLK},
      {"missing", tree.Path("missing.img"), ENOENT},
      {"through a regular file", tree.Path("disk.img/x"), ENOTDIR},
      {"unreadable for an ordinary user", tree.Path("private.img"), EACCES, ProblemAsOrdinaryUser},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, c.check(c.path)) << std::strerror(c.expected);
  }
}

TEST(DevicePathProblem, AcceptsABlockDevice) {
  KVX_ATTACH_LOOP(loop, 1 << 20);
  EXPECT_EQ(0, DevicePathProblem(loop.device()));
}

}  // namespace
}  // namespace kvx
