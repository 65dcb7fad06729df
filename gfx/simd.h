// SSE2 where the target has it (every x86-64 compiler): the pixel loops that run over
// whole levels use it, with a plain loop for the rest of a row and for other targets.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define VELMORIN_SSE2 1
#include <emmintrin.h>
#else
#define VELMORIN_SSE2 0
#endif
