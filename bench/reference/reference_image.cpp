#include "bench/reference/reference_image.h"

#include <csetjmp>
#include <cstdio>
#include <utility>

#include <jpeglib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct ErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

void HalveRows(const uint8_t* top, const uint8_t* bottom, int aboveWidth, int n, uint8_t* out);

// Separate from DecodeJpegFile so no C++ object with a destructor lives across setjmp.
// maxSide > 0: an image with a side larger than that comes out halved, each pair of
// rows boxed into a row of the level below as they leave the decoder, through rows
// (two rows of the full size), so that the full-size image is never held.
bool DecodeOpenFile(std::FILE* file, int channels, unsigned maxSide, RgbImage* image,
                    std::vector<uint8_t>* rows) {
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
  info.out_color_space = channels == 4 ? JCS_EXT_RGBX : JCS_RGB;
  jpeg_start_decompress(&info);
  const int width = static_cast<int>(info.output_width);
  const int height = static_cast<int>(info.output_height);
  const bool halve = maxSide > 0 && (info.output_width > maxSide || info.output_height > maxSide);
  image->width = halve && width > 1 ? width / 2 : width;
  image->height = halve && height > 1 ? height / 2 : height;
  image->channels = channels;
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  image->pixels.resize(static_cast<size_t>(image->width) * image->height * channels);
  if (!halve) {
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = &image->pixels[static_cast<size_t>(info.output_scanline) * rowBytes];
      jpeg_read_scanlines(&info, &row, 1);
    }
  } else {
    rows->resize(2 * rowBytes);
    JSAMPROW pair[2] = {rows->data(), rows->data() + rowBytes};
    for (int y = 0; y < image->height; ++y) {
      jpeg_read_scanlines(&info, &pair[0], 1);
      if (height > 1) jpeg_read_scanlines(&info, &pair[1], 1);
      HalveRows(pair[0], height > 1 ? pair[1] : pair[0], width, channels,
                &image->pixels[static_cast<size_t>(y) * image->width * channels]);
    }
    while (info.output_scanline < info.output_height) {  // an odd last row: dropped
      jpeg_read_scanlines(&info, &pair[0], 1);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// One row of the level below from rows top and bottom of the level above, with N
// bytes a pixel; right is N, or 0 where the level above is one pixel wide.
template <int N>
void HalveRow(const uint8_t* top, const uint8_t* bottom, int width, int right, uint8_t* out) {
  for (int x = 0; x < width; ++x, top += 2 * N, bottom += 2 * N, out += N) {
    for (int c = 0; c < N; ++c) {
      out[c] = static_cast<uint8_t>(
          (top[c] + top[right + c] + bottom[c] + bottom[right + c] + 2) / 4);
    }
  }
}

#if defined(__SSE2__)
// Two pixels of the level below from the 16 bytes of four RGBX pixels of each row
// above: each 2 x 2 sum in 16 bits, as 16-bit lanes of the two pixels.
inline __m128i SumFourPixels(const uint8_t* top, const uint8_t* bottom) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
  // Columns summed down: pixels 0 and 1, then 2 and 3.
  const __m128i left = _mm_add_epi16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
  const __m128i right = _mm_add_epi16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
  // Then across: 0 + 1 beside 2 + 3.
  return _mm_add_epi16(_mm_unpacklo_epi64(left, right), _mm_unpackhi_epi64(left, right));
}

// HalveRow<4> of a level at least two pixels wide, four pixels of the level below a
// step: the same rounded mean, eight bytes at once, so that the reference's mip step
// costs what a loader that means to be quick pays for it, not a scalar loop's price.
void HalveRowRgbx(const uint8_t* top, const uint8_t* bottom, int width, uint8_t* out) {
  const __m128i two = _mm_set1_epi16(2);
  int x = 0;
  for (; x + 4 <= width; x += 4, top += 32, bottom += 32, out += 16) {
    const __m128i first = _mm_srli_epi16(_mm_add_epi16(SumFourPixels(top, bottom), two), 2);
    const __m128i second =
        _mm_srli_epi16(_mm_add_epi16(SumFourPixels(top + 16, bottom + 16), two), 2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, second));
  }
  HalveRow<4>(top, bottom, width - x, 4, out);
}
#endif

// One row of the level below, aboveWidth / 2 pixels (1 where the level above is one
// pixel wide), from rows top and bottom of the level above with n bytes a pixel.
void HalveRows(const uint8_t* top, const uint8_t* bottom, int aboveWidth, int n, uint8_t* out) {
  const int width = aboveWidth > 1 ? aboveWidth / 2 : 1;
  const int right = aboveWidth > 1 ? n : 0;
#if defined(__SSE2__)
  if (n == 4 && right != 0) return HalveRowRgbx(top, bottom, width, out);
#endif
  if (n == 4) HalveRow<4>(top, bottom, width, right, out);
  else HalveRow<3>(top, bottom, width, right, out);
}

RgbImage HalveBox(const RgbImage& above) {
  RgbImage below;
  below.width = above.width > 1 ? above.width / 2 : 1;
  below.height = above.height > 1 ? above.height / 2 : 1;
  const int n = below.channels = above.channels;
  below.pixels.resize(static_cast<size_t>(below.width) * below.height * n);
  const size_t rowBytes = static_cast<size_t>(above.width) * n;
  for (int y = 0; y < below.height; ++y) {
    const uint8_t* top = &above.pixels[static_cast<size_t>(2 * y < above.height ? 2 * y : 0) * rowBytes];
    const uint8_t* bottom = above.height > 1 ? top + rowBytes : top;
    HalveRows(top, bottom, above.width, n, &below.pixels[static_cast<size_t>(y) * below.width * n]);
  }
  return below;
}

}  // namespace

bool DecodeJpegFile(const char* path, RgbImage* image, int channels, unsigned maxSide) {
  if (channels != 3 && channels != 4) return false;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::vector<uint8_t> rows;
  const bool decoded = DecodeOpenFile(file, channels, maxSide, image, &rows);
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
