// Any bytes as data/init.txt, through the real reader: it must not crash, read out of
// bounds or overflow, and it must leave every flag a flag and no size at zero.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings.h"

namespace {

// A scratch working directory of its own, on a memory file system where there is one.
void EnterScratchDirectory() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/velmorin-settings-fuzz-XXXXXX";
  if (!mkdtemp(&pattern[0]) || chdir(pattern.c_str()) != 0 || mkdir("data", 0700) != 0) {
    std::perror("settings_fuzzer: scratch directory");
    std::abort();
  }
}

bool WriteSettings(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen("data/init.txt", "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

bool IsFlag(int value) { return value == 0 || value == 1; }

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "settings_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(WriteSettings(data, size), "cannot write data/init.txt");
  StartupSettings = StartupSettingsRecord{};
  const int ask = ReadStartupSettings();
  const StartupSettingsRecord first = StartupSettings;

  Check(IsFlag(ask), "askFullscreen is not 0 or 1");
  Check(first.width != 0 && first.height != 0 && first.colorBits != 0, "a size or depth stayed 0");
  Check(IsFlag(first.fullscreen) && IsFlag(first.english) && IsFlag(first.vsync), "a flag is not 0 or 1");

  // The same file read again gives the same record: nothing depends on stale buffers.
  StartupSettings = StartupSettingsRecord{};
  Check(ReadStartupSettings() == ask, "a second read asks differently");
  Check(std::memcmp(&first, &StartupSettings, sizeof first) == 0, "a second read gives another record");
  return 0;
}
