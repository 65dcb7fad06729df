// Runs the device tests on a private Xvfb through SDL's x11 driver.
#include <gtest/gtest.h>

#include "xvfb_display.h"

namespace {

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(d3d8test::StartXvfb({})) << "Xvfb did not start"; }
  void TearDown() override { d3d8test::StopXvfb(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace
