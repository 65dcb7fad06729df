// Runs the 16-bit desktop tests on a private Xvfb of depth 16, without MIT-SHM:
// the front buffer is then read through XGetImage.
#include <gtest/gtest.h>

#include "xvfb_display.h"

namespace {

class Xvfb16Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    d3d8test::XvfbOptions options;
    options.depth = 16;
    options.sharedMemory = false;
    ASSERT_TRUE(d3d8test::StartXvfb(options)) << "Xvfb did not start";
  }
  void TearDown() override { d3d8test::StopXvfb(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Xvfb16Environment);

}  // namespace
