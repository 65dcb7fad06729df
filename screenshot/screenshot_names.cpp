#include "screenshot/screenshot_names.h"

ScreenshotName FormScreenshotName(int number) {
  ScreenshotName name = {{'s', 'c', 'r', 'e', 'e', 'n', '0', '0', '0', '.', 'b', 'm', 'p', '\0'}};
  name.text[6] = static_cast<char>('0' + number / 100 % 10);
  name.text[7] = static_cast<char>('0' + number / 10 % 10);
  name.text[8] = static_cast<char>('0' + number % 10);
  return name;
}

int CreateFirstFreeScreenshotName(const std::function<CreateOutcome(const char* name)>& create) {
  for (int number = 0; number < kScreenshotNameCount; ++number) {
    switch (create(FormScreenshotName(number).text)) {
      case CreateOutcome::kCreated:
        return number;
      case CreateOutcome::kNameTaken:
        break;
      case CreateOutcome::kFailed:
        return -1;
    }
  }
  return -1;
}
