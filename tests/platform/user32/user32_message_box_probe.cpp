// Shows MessageBoxA and prints its result, for the display tests to answer:
//   user32_message_box_probe <type as a number> <caption> [count]
// With a count, shows that many boxes one after the other, as a failing build does.
#include <cstdio>
#include <cstdlib>

#include "platform/user32.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const UINT type = static_cast<UINT>(std::strtoul(argv[1], nullptr, 0));
  const int count = argc > 3 ? std::atoi(argv[3]) : 1;
  for (int i = 0; i < count; ++i) {
    const int result = MessageBoxA(nullptr, "Probe question\r\nsecond line", argv[2], type);
    std::printf("result %d\n", result);
    std::fflush(stdout);
  }
  return 0;
}
