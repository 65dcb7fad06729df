// What both texture benchmarks share: the 1024 x 1024 JPEG they load and their --file
// argument.
#pragma once

#include <string>

namespace bench {

// Writes a photograph-like 1024 x 1024 JPEG to the temporary folder and returns its
// path, or "" when it cannot be written. The caller removes it.
std::string WriteLargeJpeg();

// Takes --file PATH (or --file=PATH) out of argv before Google Benchmark sees the flags;
// "" when there is none.
std::string TakeFileArgument(int* argc, char** argv);

}  // namespace bench
