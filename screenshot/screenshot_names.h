// The screenshot file names screen000.bmp ... screen998.bmp and the walk over
// them that picks the first free one. The walk takes the creating function as a
// value, so it runs without a disk in tests.
#pragma once

#include <cstddef>
#include <functional>

constexpr int kScreenshotNameCount = 999;

struct ScreenshotName {
  char text[sizeof "screen000.bmp"];
};

// number is 0 to kScreenshotNameCount - 1.
ScreenshotName FormScreenshotName(int number);

enum class CreateOutcome {
  kCreated,
  kNameTaken,  // the name exists: try the next number
  kFailed,     // anything else: no other name would fare better
};

// Offers the names in order, from 0 every time so that a gap is filled first,
// until one is created. Returns its number, or -1 when creation failed or every
// name was taken.
int CreateFirstFreeScreenshotName(const std::function<CreateOutcome(const char* name)>& create);
