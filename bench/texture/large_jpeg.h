// The 1024 x 1024 JPEG both texture benchmarks load.
#pragma once

#include <string>

namespace bench {

// Writes a photograph-like 1024 x 1024 JPEG to the temporary folder and returns its
// path, or "" when it cannot be written. The caller removes it.
std::string WriteLargeJpeg();

}  // namespace bench
