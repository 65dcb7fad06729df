/* Loaded with dlopen by dtls_probe: a library whose thread-local storage each thread
   gets from malloc on its first use, as LLVM's does under Mesa's driver. */
#include <stddef.h>

__thread char dtls_probe_block[48];

char* DtlsProbeBlock(void) { return dtls_probe_block; }
size_t DtlsProbeBlockSize(void) { return sizeof dtls_probe_block; }
