// Shows one MessageBoxA and prints its result, for the display tests to answer:
//   user32_message_box_probe <type as a number> <caption>
#include <cstdio>
#include <cstdlib>

#include "platform/user32.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const UINT type = static_cast<UINT>(std::strtoul(argv[1], nullptr, 0));
  std::printf("showing\n");
  std::fflush(stdout);
  const int result = MessageBoxA(nullptr, "Probe question\r\nsecond line", argv[2], type);
  std::printf("result %d\n", result);
  return 0;
}
