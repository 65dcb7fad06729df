/* Preloaded into the program under measurement (LD_PRELOAD): it times every present
 * and the window's creation and destruction, and plays a key script, without changing
 * a line of the program. Keys go in as SDL keyboard events, so they take the program's
 * own path from PeekMessageA through WindowProc; only the X server is skipped, which
 * keeps the script exact to the frame.
 *
 * VELMORIN_BENCH_LOG     file that receives one line per event, written when the
 *                        script's last step has run and again at exit:
 *                        "present|create|destroy|context <monotonic ns> <window id>",
 *                        "delay <monotonic ns at return> <milliseconds asked>"
 *                        "f4 <monotonic ns> <window id>" as the script presses F4, or
 *                        "release <monotonic ns> <window id>" when a GL context is
 *                        made current on nothing (a device let go of it): a rebuild
 *                        that keeps its SDL window shows no other mark; and before
 *                        each present "size <monotonic ns> <width * 65536 + height>",
 *                        the drawable's size that frame goes to
 * VELMORIN_BENCH_SCRIPT  steps "<present count>:<down|up>:<ESC|F4|F12|P>" separated
 *                        by commas, in present order; a step runs right after that
 *                        many presents have returned.
 * VELMORIN_BENCH_ESC_MS  also presses Esc once this many milliseconds have passed
 *                        since the first present: runs of a fixed length in time,
 *                        however fast or slow the machine draws. */
/* sdl2-compat's compile flags already define it. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxRecords = 1 << 20, kMaxSteps = 256 };

typedef struct {
  char kind;
  uint32_t window;
  int64_t ns;
} Record;

typedef struct {
  long presents;
  int down;
  SDL_Scancode scancode;
  SDL_Keycode keycode;
} Step;

static Record* records;
static long recordCount;
static long presentCount;
static Step steps[kMaxSteps];
static int stepCount;
static int nextStep;
static int64_t escAfterNs = -1;
static int64_t firstPresentNs = -1;

static int64_t NowNs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static void RecordValue(char kind, uint32_t value) {
  if (!records || recordCount >= kMaxRecords) return;
  records[recordCount].kind = kind;
  records[recordCount].window = value;
  records[recordCount].ns = NowNs();
  ++recordCount;
}

static void RecordWindow(char kind, SDL_Window* window) {
  RecordValue(kind, window ? SDL_GetWindowID(window) : 0);
}

static const char* KindName(char kind) {
  switch (kind) {
    case 'p': return "present";
    case 'c': return "create";
    case 'd': return "destroy";
    case 'w': return "delay";
    case 'f': return "f4";
    case 'r': return "release";
    case 's': return "size";
    default: return "context";
  }
}

static void WriteLog(void) {
  const char* path = getenv("VELMORIN_BENCH_LOG");
  if (!path || !records) return;
  FILE* file = fopen(path, "w");
  if (!file) return;
  for (long i = 0; i < recordCount; ++i) {
    fprintf(file, "%s %lld %u\n", KindName(records[i].kind), (long long)records[i].ns,
            records[i].window);
  }
  fclose(file);
}

static int ParseKey(const char* name, Step* step) {
  static const struct {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
  } keys[] = {{"ESC", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
              {"F4", SDL_SCANCODE_F4, SDLK_F4},
              {"F12", SDL_SCANCODE_F12, SDLK_F12},
              {"P", SDL_SCANCODE_P, SDLK_p}};
  for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
    if (!strcmp(name, keys[i].name)) {
      step->scancode = keys[i].scancode;
      step->keycode = keys[i].keycode;
      return 1;
    }
  }
  return 0;
}

static void ParseScript(void) {
  const char* script = getenv("VELMORIN_BENCH_SCRIPT");
  if (!script) return;
  char copy[4096];
  snprintf(copy, sizeof copy, "%s", script);
  char* save = NULL;
  for (char* item = strtok_r(copy, ",", &save); item && stepCount < kMaxSteps;
       item = strtok_r(NULL, ",", &save)) {
    char action[8], key[8];
    Step step;
    if (sscanf(item, "%ld:%7[a-z]:%7[A-Z0-9]", &step.presents, action, key) != 3) continue;
    step.down = !strcmp(action, "down");
    if (ParseKey(key, &step)) steps[stepCount++] = step;
  }
}

__attribute__((constructor)) static void Start(void) {
  records = malloc(sizeof(Record) * kMaxRecords);
  ParseScript();
  const char* escMs = getenv("VELMORIN_BENCH_ESC_MS");
  if (escMs && *escMs) escAfterNs = (int64_t)atol(escMs) * 1000000;
}

__attribute__((destructor)) static void Finish(void) { WriteLog(); }

static void PushKey(const Step* step, SDL_Window* window) {
  SDL_Event event;
  memset(&event, 0, sizeof event);
  event.type = step->down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.timestamp = SDL_GetTicks();
  event.key.windowID = SDL_GetWindowID(window);
  event.key.state = step->down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = step->scancode;
  event.key.keysym.sym = step->keycode;
  SDL_PushEvent(&event);
}

static void RunDueSteps(SDL_Window* window) {
  while (nextStep < stepCount && steps[nextStep].presents <= presentCount) {
    if (steps[nextStep].down && steps[nextStep].scancode == SDL_SCANCODE_F4) RecordWindow('f', window);
    PushKey(&steps[nextStep], window);
    if (++nextStep == stepCount) WriteLog();
  }
  if (escAfterNs >= 0 && records && recordCount > 0) {
    const int64_t now = records[recordCount - 1].ns;
    if (firstPresentNs < 0) firstPresentNs = now;
    if (now - firstPresentNs >= escAfterNs) {
      const Step esc = {presentCount, 1, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE};
      PushKey(&esc, window);
      WriteLog();
      escAfterNs = -1;
    }
  }
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*);
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  RecordValue('s', (uint32_t)width << 16 | (uint32_t)height);
  real(window);
  RecordWindow('p', window);
  ++presentCount;
  RunDueSteps(window);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  static SDL_Window* (*real)(const char*, int, int, int, int, Uint32);
  if (!real) {
    real = (SDL_Window * (*)(const char*, int, int, int, int, Uint32))
        dlsym(RTLD_NEXT, "SDL_CreateWindow");
  }
  SDL_Window* window = real(title, x, y, w, h, flags);
  RecordWindow('c', window);
  return window;
}

void SDL_DestroyWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*);
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_DestroyWindow");
  RecordWindow('d', window);
  real(window);
}

int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
  static int (*real)(SDL_Window*, SDL_GLContext);
  if (!real) real = (int (*)(SDL_Window*, SDL_GLContext))dlsym(RTLD_NEXT, "SDL_GL_MakeCurrent");
  if (!context) RecordWindow('r', window);
  return real(window, context);
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
  static SDL_GLContext (*real)(SDL_Window*);
  if (!real) real = (SDL_GLContext(*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_CreateContext");
  SDL_GLContext context = real(window);
  RecordWindow('x', window);
  return context;
}

/* Waits the program's platform layer makes (polling for the window to settle, say)
 * show up as time spent here. */
void SDL_Delay(Uint32 ms) {
  static void (*real)(Uint32);
  if (!real) real = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
  real(ms);
  RecordValue('w', ms);
}
