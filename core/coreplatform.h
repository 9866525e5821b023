// coreplatform: what the engine asks of the platform it runs on, beside the modules' backends: the heap's
// usable block size, advice for a fresh store about to be written whole, and whether the program may start
// threads. One file per platform, chosen by the build: coreplatform_linux.cpp, coreplatform_web.cpp (a
// browser page) and coreplatform_win32.cpp. Any thread.
#pragma once

#include <cstddef>

// The bytes a block of the C heap holds, at least what was asked for it.
size_t coreplatform_blocksize(void *block);
// The bytes ... bytes + size of a fresh heap block are about to be written whole: huge pages where the
// platform has them, so a large store takes a few hundred page faults instead of tens of thousands.
void coreplatform_advisefresh(void *bytes, size_t size);
// 1 when the program may start threads of its own; 0 on a platform of one thread (the page), where the
// work is done on the calling thread instead.
int coreplatform_hasthreads();
