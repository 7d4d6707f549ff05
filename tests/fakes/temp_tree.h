// A scratch directory tree for fixture files, removed with the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kvx::test {

class TempTree {
 public:
  TempTree() {
    char pattern[] = "/tmp/kvx-tree-XXXXXX";
    if (mkdtemp(pattern)) root_ = pattern;
  }
  ~TempTree() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  // Writes a file, creating its directories.
  void Write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << content;
  }
  void MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  void Link(const std::string& relative, const std::string& target) const {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink(target, path);
  }

 private:
  std::string root_;
};

}  // namespace kvx::test
