// The texture-load reference: what the program's loader does, done plainly, in one
// process and a warm loop as texture_load_standin_bench times the loader: decode the
// JPEG with libjpeg-turbo straight to 32-bit texels (RGBX, as the program's texture
// holds 32 bits a texel), box-filter its whole mip chain in memory, upload every level
// into a new RGBA8 texture (the driver's own byte order: no conversion on its side) on
// a context made as reference_cube makes its own, and delete it. Alongside, each step
// alone. Under --max-side N an image larger than N comes from the decoder halved, each
// pair of rows boxed as it comes (the full-size level is never uploaded, so it is never
// held: decode/ then includes that first step down and mips/ the rest), and any level
// still larger than N is built but not uploaded: the texture a device of that largest
// side gets.
//
//   reference_texture [--file PATH] [--max-side N] [benchmark flags]
//
// Benchmarks load/<file> (all of it), decode/, mips/ and upload/ (the ready chain);
// bench/harness reads their medians from the CSV of a --file run. Needs a display.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <string>
#include <utility>

#include "bench/reference/reference_image.h"
#include "bench/reference/reference_scene.h"
#include "bench/texture/texture_bench_shared.h"

namespace {

constexpr int kChannels = 4;
unsigned g_maxSide = 0;  // --max-side; 0: every level goes up

// The chain as a device whose largest texture side is g_maxSide takes it.
MipChain WithinMaxSide(MipChain chain) {
  if (g_maxSide == 0) return chain;
  auto& levels = chain.levels;
  while (levels.size() > 1 && (unsigned(levels.front().width) > g_maxSide ||
                               unsigned(levels.front().height) > g_maxSide)) {
    levels.erase(levels.begin());
  }
  return chain;
}

// One window and context for the whole run, as the stand-in's device keeps one.
bool MakeContext() {
  static const bool made = [] {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SetReferenceWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("reference texture", 20, 30, 320, 240,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    return window && SDL_GL_CreateContext(window);
  }();
  return made;
}

// Uploads the chain and deletes the texture; false on a GL error.
bool UploadAndDelete(const MipChain& chain) {
  GLuint texture = UploadMipChain(chain);
  glDeleteTextures(1, &texture);
  return glGetError() == GL_NO_ERROR;
}

void Load(benchmark::State& state, const std::string& path) {
  if (!MakeContext()) return state.SkipWithError("no GL context (is DISPLAY set?)");
  for (auto _ : state) {
    RgbImage image;
    if (!DecodeJpegFile(path.c_str(), &image, kChannels, g_maxSide))
      return state.SkipWithError("decode failed");
    if (!UploadAndDelete(WithinMaxSide(BuildBoxMipChain(std::move(image)))))
      return state.SkipWithError("upload failed");
  }
}

void Decode(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    RgbImage image;
    if (!DecodeJpegFile(path.c_str(), &image, kChannels, g_maxSide))
      return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.pixels.data());
  }
}

void Mips(benchmark::State& state, const std::string& path) {
  RgbImage top;
  if (!DecodeJpegFile(path.c_str(), &top, kChannels, g_maxSide)) return state.SkipWithError("decode failed");
  for (auto _ : state) {
    state.PauseTiming();  // the chain takes its top level over: a copy, not timed
    RgbImage copy = top;
    state.ResumeTiming();
    MipChain chain = BuildBoxMipChain(std::move(copy));
    benchmark::DoNotOptimize(chain.levels.back().pixels.data());
  }
}

void Upload(benchmark::State& state, const std::string& path) {
  if (!MakeContext()) return state.SkipWithError("no GL context (is DISPLAY set?)");
  RgbImage top;
  if (!DecodeJpegFile(path.c_str(), &top, kChannels, g_maxSide)) return state.SkipWithError("decode failed");
  const MipChain chain = WithinMaxSide(BuildBoxMipChain(std::move(top)));
  for (auto _ : state) {
    if (!UploadAndDelete(chain)) return state.SkipWithError("upload failed");
  }
}

void Register(const std::string& label, const std::string& path) {
  using Case = void (*)(benchmark::State&, const std::string&);
  const struct {
    const char* name;
    Case run;
  } cases[] = {{"load/", Load}, {"decode/", Decode}, {"mips/", Mips}, {"upload/", Upload}};
  for (const auto& c : cases) {
    benchmark::RegisterBenchmark((c.name + label).c_str(), c.run, path)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_maxSide = bench::TakeMaxSideArgument(&argc, argv);
  return bench::RunOnTextureFiles(
      argc, argv, [](const std::string& label, const std::string& path, bool) { Register(label, path); });
}
