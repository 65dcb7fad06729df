// Any bytes as data/init.txt, through the real reader: it must not crash, read out of
// bounds or overflow, and it must leave every flag a flag and no size at zero.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings.h"

namespace {

// A scratch directory of its own, on a memory file system where there is one. The
// reader opens data/init.txt in the working directory, so each input is read from
// there and the process goes back to where it was (libFuzzer writes its logs there).
std::string g_scratch;
int g_home = -1;

void MakeScratchDirectory() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/velmorin-settings-fuzz-XXXXXX";
  if (!mkdtemp(&pattern[0]) || mkdir((pattern + "/data").c_str(), 0700) != 0) {
    std::perror("settings_fuzzer: scratch directory");
    std::abort();
  }
  g_scratch = pattern;
  g_home = open(".", O_RDONLY | O_DIRECTORY);
}

void RemoveScratchDirectory() {
  std::remove((g_scratch + "/data/init.txt").c_str());
  rmdir((g_scratch + "/data").c_str());
  rmdir(g_scratch.c_str());
}

bool WriteSettings(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen((g_scratch + "/data/init.txt").c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

int ReadInScratch() {
  if (chdir(g_scratch.c_str()) != 0) std::abort();
  const int ask = ReadStartupSettings();
  if (fchdir(g_home) != 0) std::abort();
  return ask;
}

bool IsFlag(int value) { return value == 0 || value == 1; }

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "settings_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeScratchDirectory();
  std::atexit(RemoveScratchDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(WriteSettings(data, size), "cannot write data/init.txt");
  StartupSettings = StartupSettingsRecord{};
  const int ask = ReadInScratch();
  const StartupSettingsRecord first = StartupSettings;

  Check(IsFlag(ask), "askFullscreen is not 0 or 1");
  Check(first.width != 0 && first.height != 0 && first.colorBits != 0, "a size or depth stayed 0");
  Check(IsFlag(first.fullscreen) && IsFlag(first.english) && IsFlag(first.vsync), "a flag is not 0 or 1");

  // The same file read again gives the same record: nothing depends on stale buffers.
  StartupSettings = StartupSettingsRecord{};
  Check(ReadInScratch() == ask, "a second read asks differently");
  Check(std::memcmp(&first, &StartupSettings, sizeof first) == 0, "a second read gives another record");
  return 0;
}
