// coreplatform_web: the platform questions in a browser page: the C library's usable block size, no memory
// advice, and one thread (the page is built without threads).
#include "coreplatform.h"

#include <malloc.h>

size_t coreplatform_blocksize(void *block) { return malloc_usable_size(block); }

void coreplatform_advisefresh(void *bytes, size_t size) {}

int coreplatform_hasthreads() { return 0; }
