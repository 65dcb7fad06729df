#include "screenshot/screenshot_file.h"

#include <cerrno>
#include <csignal>

namespace {

using SignalHandler = void (*)(int);

// SIGXFSZ exists only where the C library knows file-size limits.
SignalHandler IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
  return std::signal(SIGXFSZ, SIG_IGN);
#else
  return SIG_DFL;
#endif
}

void RestoreFileSizeSignal(SignalHandler previous) {
#ifdef SIGXFSZ
  if (previous != SIG_ERR) std::signal(SIGXFSZ, previous);
#else
  (void)previous;
#endif
}

// Some C libraries accept "x" and ignore it, which would truncate the file, so a
// name that opens for reading, or exists but does not open, is taken as well.
bool NameIsTaken(const char* name) {
  errno = 0;
  FILE* probe = std::fopen(name, "rb");
  if (probe) {
    std::fclose(probe);
    return true;
  }
  return errno != ENOENT;
}

}  // namespace

CreateOutcome CreateNewFile(const char* name, FILE** file) {
  *file = nullptr;
  if (NameIsTaken(name)) return CreateOutcome::kNameTaken;
  errno = 0;
  // "x": exclusive creation, which also refuses to follow a link of that name.
  *file = std::fopen(name, "wbx");
  if (*file) return CreateOutcome::kCreated;
  return errno == EEXIST ? CreateOutcome::kNameTaken : CreateOutcome::kFailed;
}

bool WriteAndCloseOrRemove(FILE* file, const char* name, const void* bytes, size_t size) {
  const SignalHandler previous = IgnoreFileSizeSignal();
  bool written = std::fwrite(bytes, 1, size, file) == size;
  written = std::fclose(file) == 0 && written;
  RestoreFileSizeSignal(previous);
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
