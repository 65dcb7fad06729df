// Opens the message box's font as a dialog does and ends: the process in which
// fontconfig makes its one-off allocations, which lsan.supp names. With
// --drop-pattern-destroy the stand-in's own FcPatternDestroy calls do nothing (this
// program's definition takes the place of fontconfig's for the code linked into it),
// as if they had been deleted from the font code: a leak of ours through fontconfig,
// which LeakSanitizer must report whatever the suppressions say.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <cstring>

#include "platform/user32/dialog/user32_dialog_font.h"

namespace {
bool g_dropPatternDestroy = false;
}  // namespace

extern "C" void FcPatternDestroy(FcPattern* pattern) {
  if (g_dropPatternDestroy) return;
  using Destroy = void (*)(FcPattern*);
  static const Destroy real = reinterpret_cast<Destroy>(dlsym(RTLD_NEXT, "FcPatternDestroy"));
  real(pattern);
}

int main(int argc, char** argv) {
  g_dropPatternDestroy = argc > 1 && std::strcmp(argv[1], "--drop-pattern-destroy") == 0;
  user32sdl::DialogFont font;
  return font.Open(12) ? 0 : 2;
}
