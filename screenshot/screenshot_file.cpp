#include "screenshot/screenshot_file.h"

#include <cerrno>
#include <csignal>

namespace {

// SIGXFSZ exists only where the C library knows file-size limits.
class IgnoreFileSizeSignal {
 public:
#ifdef SIGXFSZ
  IgnoreFileSizeSignal() : previous_(std::signal(SIGXFSZ, SIG_IGN)) {}
  ~IgnoreFileSizeSignal() {
    if (previous_ != SIG_ERR) std::signal(SIGXFSZ, previous_);
  }

 private:
  void (*previous_)(int);
#endif
};

}  // namespace

CreateOutcome CreateNewFile(const char* name, FILE** file) {
  errno = 0;
  // "x": exclusive creation, which also refuses to follow a link of that name.
  *file = std::fopen(name, "wbx");
  if (*file) return CreateOutcome::kCreated;
  return errno == EEXIST ? CreateOutcome::kNameTaken : CreateOutcome::kFailed;
}

bool WriteAndCloseOrRemove(FILE* file, const char* name, const void* bytes, size_t size) {
  bool written;
  {
    IgnoreFileSizeSignal ignore;
    written = std::fwrite(bytes, 1, size, file) == size;
    written = std::fclose(file) == 0 && written;
  }
  if (!written) std::remove(name);
  return written;
}

int SaveToFirstFreeScreenshotName(const uint8_t* bytes, size_t size) {
  FILE* file = nullptr;
  const int number = CreateFirstFreeScreenshotName(
      [&file](const char* name) { return CreateNewFile(name, &file); });
  if (number < 0) return -1;
  return WriteAndCloseOrRemove(file, FormScreenshotName(number).text, bytes, size) ? number : -1;
}
