// One capture after the front buffer has been read: allocate, convert and encode
// the locked A8R8G8B8 pixels, find the free name, write and close; against one
// fopen + fwrite + fclose of the same number of bytes. Runs in a fresh directory
// under $TMPDIR (default /tmp); each written file is removed outside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "screenshot/bmp_encoder.h"
#include "screenshot/screenshot_file.h"

namespace {

std::vector<uint8_t> DesktopPixels(uint32_t width, uint32_t height) {
  std::vector<uint8_t> pixels(size_t{4} * width * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
  return pixels;
}

BmpLayout LayoutFor(benchmark::State& state) {
  BmpLayout layout{};
  PlanBmp24(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)), &layout);
  return layout;
}

void SetBytes(benchmark::State& state, const BmpLayout& layout) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * layout.fileSize));
}

void EncodeOnly(benchmark::State& state) {
  const BmpLayout layout = LayoutFor(state);
  const std::vector<uint8_t> pixels = DesktopPixels(layout.width, layout.height);
  std::vector<uint8_t> out(layout.fileSize);
  for (auto _ : state) {
    EncodeBmp24(pixels.data(), 4 * layout.width, layout, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, layout);
}

void EncodeAndSave(benchmark::State& state) {
  const BmpLayout layout = LayoutFor(state);
  const std::vector<uint8_t> pixels = DesktopPixels(layout.width, layout.height);
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> bmp(new (std::nothrow) uint8_t[layout.fileSize]);
    EncodeBmp24(pixels.data(), 4 * layout.width, layout, bmp.get());
    const int number = SaveToFirstFreeScreenshotName(bmp.get(), layout.fileSize);
    state.PauseTiming();
    if (number != 0) state.SkipWithError("screen000.bmp was not written");
    std::remove("screen000.bmp");
    state.ResumeTiming();
  }
  SetBytes(state, layout);
}

void PlainFwrite(benchmark::State& state) {
  const BmpLayout layout = LayoutFor(state);
  const std::vector<uint8_t> bytes(layout.fileSize, 0x42);
  for (auto _ : state) {
    FILE* file = std::fopen("plain.bmp", "wb");
    const bool written = file && std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    if (file) std::fclose(file);
    state.PauseTiming();
    if (!written) state.SkipWithError("plain.bmp was not written");
    std::remove("plain.bmp");
    state.ResumeTiming();
  }
  SetBytes(state, layout);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(EncodeOnly)->Apply(Sizes);
BENCHMARK(EncodeAndSave)->Apply(Sizes);
BENCHMARK(PlainFwrite)->Apply(Sizes);

// Works in its own empty directory so that screen000.bmp is always the free name.
bool EnterScratchDirectory(std::string* dir) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmorin-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  *dir = pattern;
  return chdir(dir->c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  if (!EnterScratchDirectory(&dir)) {
    std::perror("scratch directory");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (chdir("/") == 0) rmdir(dir.c_str());
  return 0;
}
