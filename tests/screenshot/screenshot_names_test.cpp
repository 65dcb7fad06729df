#include "screenshot/screenshot_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(ScreenshotNames, NumbersHaveThreeDigits) {
  const std::pair<int, const char*> cases[] = {
      {0, "screen000.bmp"}, {1, "screen001.bmp"},  {9, "screen009.bmp"},   {10, "screen010.bmp"},
      {99, "screen099.bmp"}, {100, "screen100.bmp"}, {998, "screen998.bmp"},
  };
  for (const auto& [number, name] : cases) {
    EXPECT_STREQ(FormScreenshotName(number).text, name);
  }
}

// A directory of names, standing in for the disk.
struct NameSet {
  std::set<std::string> existing;
  std::vector<std::string> offered;
  std::string failOn;  // creating this name fails for a reason other than existence

  int CreateFirstFree() {
    return CreateFirstFreeScreenshotName([this](const char* name) {
      offered.push_back(name);
      if (name == failOn) return CreateOutcome::kFailed;
      if (!existing.insert(name).second) return CreateOutcome::kNameTaken;
      return CreateOutcome::kCreated;
    });
  }
};

TEST(ScreenshotNames, EachCaptureTakesTheNextNumber) {
  NameSet disk;
  EXPECT_EQ(disk.CreateFirstFree(), 0);
  EXPECT_EQ(disk.CreateFirstFree(), 1);
  for (int n = 2; n < 10; ++n) disk.CreateFirstFree();
  EXPECT_EQ(disk.CreateFirstFree(), 10);
  EXPECT_TRUE(disk.existing.count("screen010.bmp"));
  for (int n = 11; n < 100; ++n) disk.CreateFirstFree();
  EXPECT_EQ(disk.CreateFirstFree(), 100);
  EXPECT_TRUE(disk.existing.count("screen100.bmp"));
}

TEST(ScreenshotNames, AGapIsFilledBeforeHigherNumbers) {
  NameSet disk;
  disk.existing = {"screen000.bmp", "screen002.bmp", "screen003.bmp"};
  EXPECT_EQ(disk.CreateFirstFree(), 1);
  EXPECT_EQ(disk.offered, (std::vector<std::string>{"screen000.bmp", "screen001.bmp"}));
  EXPECT_EQ(disk.CreateFirstFree(), 4);
}

TEST(ScreenshotNames, AFailureOtherThanATakenNameEndsTheWalk) {
  NameSet disk;
  disk.existing = {"screen000.bmp"};
  disk.failOn = "screen001.bmp";
  EXPECT_EQ(disk.CreateFirstFree(), -1);
  EXPECT_EQ(disk.offered, (std::vector<std::string>{"screen000.bmp", "screen001.bmp"}));
}

TEST(ScreenshotNames, AFullSeriesCreatesNothing) {
  NameSet disk;
  for (int n = 0; n < kScreenshotNameCount; ++n) disk.existing.insert(FormScreenshotName(n).text);
  EXPECT_EQ(disk.CreateFirstFree(), -1);
  EXPECT_EQ(disk.offered.size(), 999u);
  EXPECT_EQ(disk.offered.back(), "screen998.bmp");
  EXPECT_EQ(disk.existing.size(), 999u);  // no screen999.bmp
}

}  // namespace
