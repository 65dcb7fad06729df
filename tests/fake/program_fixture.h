// A GoogleTest fixture for tests of the program on the fake: every test starts from
// fake::Reset() in its own temporary working directory holding data/, with the
// repository's texture unless the test removes it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_state.h"
#include "scene/scene.h"
#include "tests/fake/fake_platform.h"

#ifndef VELMORIN_SOURCE_DIR
#error "VELMORIN_SOURCE_DIR must name the repository, for data/textura.jpg"
#endif

namespace fake {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    previous_ = std::filesystem::current_path();
    char pattern[] = "/tmp/velmorin-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::filesystem::current_path(directory_);
    std::filesystem::create_directory("data");
    std::filesystem::copy_file(std::filesystem::path(VELMORIN_SOURCE_DIR) / "data" / "textura.jpg",
                               "data/textura.jpg");
  }

  void TearDown() override {
    delete AppState.scene;  // a test that stopped half way; its objects are still in the fake
    AppState.scene = nullptr;
    Reset();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static void WriteSettings(const std::string& text) { WriteFile("data/init.txt", text); }
  static void RemoveTexture() { std::filesystem::remove("data/textura.jpg"); }

  // The program's instance handle in these tests.
  static HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)); }

 private:
  std::filesystem::path previous_;
  std::filesystem::path directory_;
};

}  // namespace fake
