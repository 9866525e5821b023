// coreplatform_linux: the platform questions on Linux: glibc's usable block size, transparent huge pages
// over a fresh store's 2 MiB-aligned inside, and threads.
#include "coreplatform.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

// ---- constants ----

static const uintptr_t PLATFORM_HUGEPAGE = (uintptr_t)2 << 20;

// ---- public functions ----

size_t coreplatform_blocksize(void *block) { return malloc_usable_size(block); }

void coreplatform_advisefresh(void *bytes, size_t size)
{
    uintptr_t start = ((uintptr_t)bytes + PLATFORM_HUGEPAGE - 1) & ~(PLATFORM_HUGEPAGE - 1);
    uintptr_t end = ((uintptr_t)bytes + size) & ~(PLATFORM_HUGEPAGE - 1);
    if (end > start)
        madvise((void *)start, end - start, MADV_HUGEPAGE);
}

int coreplatform_hasthreads() { return 1; }
