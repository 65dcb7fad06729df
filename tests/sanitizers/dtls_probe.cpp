// Ends with a thread alive whose block of a dlopen'ed library's thread-local storage
// starts 16 bytes into a page: the place where GCC 12's runtime takes the allocator's
// chunk header in front of the block for the header glibc 2.19 put there, and records
// a range at a made-up address for LeakSanitizer's tracer to scan at exit. Where such
// a block falls is chance in a real program; here each try first allocates blocks of
// the same size until the last one ends a page, so that the thread's first use of the
// variable most likely gets the one after it, and the block is kept only if it landed
// there. Exit status 3: no try placed it (then the probe shows nothing).
//   dtls_probe <path of dtls_probe_module.so>
#include <dlfcn.h>
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::uintptr_t kPage = 4096;
// The allocator's header before each block, and so the offset the runtime looks for.
constexpr std::uintptr_t kHeader = 16;

char* (*g_block)() = nullptr;
std::size_t g_size = 0;

pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_tried = PTHREAD_COND_INITIALIZER;
pthread_cond_t g_never = PTHREAD_COND_INITIALIZER;
bool g_done = false;
bool g_placed = false;

std::uintptr_t PageOffset(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % kPage; }

void* Try(void*) {
  // Blocks of the size class come one after another, rising or falling by one chunk.
  std::vector<void*> before;
  before.reserve(1024);
  std::uintptr_t last = 0;
  while (before.size() < before.capacity()) {
    void* p = std::malloc(g_size);
    before.push_back(p);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t chunk = kHeader + g_size;
    if ((at == last + chunk && PageOffset(p) == kPage - g_size) ||
        (at + chunk == last && PageOffset(p) == kHeader + chunk))
      break;
    last = at;
  }
  const char* block = g_block();  // the thread's first use: glibc allocates the block now
  for (void* p : before) std::free(p);
  const bool placed = PageOffset(block) == kHeader;
  pthread_mutex_lock(&g_mutex);
  g_done = true;
  g_placed = placed;
  pthread_cond_signal(&g_tried);
  while (placed) pthread_cond_wait(&g_never, &g_mutex);  // alive while LeakSanitizer looks
  pthread_mutex_unlock(&g_mutex);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  void* module = argc > 1 ? dlopen(argv[1], RTLD_NOW) : nullptr;
  if (!module) {
    std::fprintf(stderr, "dtls_probe: no module: %s\n", dlerror());
    return 2;
  }
  g_block = reinterpret_cast<char* (*)()>(dlsym(module, "DtlsProbeBlock"));
  const auto size = reinterpret_cast<std::size_t (*)()>(dlsym(module, "DtlsProbeBlockSize"));
  if (!g_block || !size) return 2;
  g_size = size();
  for (int attempt = 0; attempt < 200; ++attempt) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Try, nullptr) != 0) return 2;
    pthread_mutex_lock(&g_mutex);
    while (!g_done) pthread_cond_wait(&g_tried, &g_mutex);
    g_done = false;
    const bool placed = g_placed;
    pthread_mutex_unlock(&g_mutex);
    if (placed) {
      std::printf("dtls_probe: a thread holds a block 16 bytes into a page (try %d)\n",
                  attempt + 1);
      return 0;
    }
    pthread_join(thread, nullptr);
  }
  std::fprintf(stderr, "dtls_probe: no block landed 16 bytes into a page\n");
  return 3;
}
