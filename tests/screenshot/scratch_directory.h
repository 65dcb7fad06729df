// A fresh empty working directory for one test, removed with all it holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

class ScratchDirectory {
 public:
  void Enter() {
    char pattern[] = "/tmp/velmorin-screenshot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    path_ = pattern;
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(path_.c_str()), 0);
  }
  void Leave() {
    if (path_.empty()) return;
    ASSERT_EQ(chdir(previous_), 0);
    const std::string command = "rm -rf '" + path_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    path_.clear();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  char previous_[4096] = {};
};
