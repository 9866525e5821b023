// coreplatform_win32: the platform questions on Windows: the C runtime's usable block size (_msize), no
// memory advice, and threads.
#include "coreplatform.h"

#include <malloc.h>

size_t coreplatform_blocksize(void *block) { return _msize(block); }

void coreplatform_advisefresh(void *bytes, size_t size) {}

int coreplatform_hasthreads() { return 1; }
