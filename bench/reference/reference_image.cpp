#include "bench/reference/reference_image.h"

#include <csetjmp>
#include <cstdio>
#include <utility>

#include <jpeglib.h>

namespace {

struct ErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

// Separate from DecodeJpegFile so no C++ object with a destructor lives across setjmp.
bool DecodeOpenFile(std::FILE* file, RgbImage* image) {
  jpeg_decompress_struct info;
  ErrorExit error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOnError;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image->width = static_cast<int>(info.output_width);
  image->height = static_cast<int>(info.output_height);
  image->pixels.resize(static_cast<size_t>(image->width) * image->height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &image->pixels[static_cast<size_t>(info.output_scanline) * image->width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

RgbImage HalveBox(const RgbImage& above) {
  RgbImage below;
  below.width = above.width > 1 ? above.width / 2 : 1;
  below.height = above.height > 1 ? above.height / 2 : 1;
  below.pixels.resize(static_cast<size_t>(below.width) * below.height * 3);
  const size_t rowBytes = static_cast<size_t>(above.width) * 3;
  for (int y = 0; y < below.height; ++y) {
    const uint8_t* top = &above.pixels[static_cast<size_t>(2 * y < above.height ? 2 * y : 0) * rowBytes];
    const uint8_t* bottom = above.height > 1 ? top + rowBytes : top;
    uint8_t* out = &below.pixels[static_cast<size_t>(y) * below.width * 3];
    for (int x = 0; x < below.width; ++x) {
      const int left = 2 * x * 3;
      const int right = above.width > 1 ? left + 3 : left;
      for (int c = 0; c < 3; ++c) {
        out[x * 3 + c] = static_cast<uint8_t>(
            (top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) / 4);
      }
    }
  }
  return below;
}

}  // namespace

bool DecodeJpegFile(const char* path, RgbImage* image) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  const bool decoded = DecodeOpenFile(file, image);
  std::fclose(file);
  return decoded;
}

MipChain BuildBoxMipChain(RgbImage top) {
  MipChain chain;
  chain.levels.push_back(std::move(top));
  while (chain.levels.back().width > 1 || chain.levels.back().height > 1) {
    chain.levels.push_back(HalveBox(chain.levels.back()));
  }
  return chain;
}
