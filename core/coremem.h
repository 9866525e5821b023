// coremem: heap wrappers with usage accounting, and block copy and fill helpers.
// The debug family counts the usable size of each block in g_mem_in_use and its peak; the plain and
// "_iwram" families take blocks from the same heap without accounting. Game thread only, no locks.
#pragma once

#include <cstddef>
#include <cstdint>

extern uint32_t g_mem_in_use;      // bytes held in debug-family blocks
extern uint32_t g_mem_in_use_peak; // highest g_mem_in_use so far (unsigned compare)

void *_wrap_malloc(size_t size); // null when the heap is out
void _wrap_free(void *block);
void *_wrap_malloc_iwram(size_t size);
void _wrap_free_iwram(void *block);

// Null and "<file>(<line>): wrap_malloc(<size>) failed!" when the heap is out; counters untouched then.
void *_wrap_malloc_dbg(size_t size, const char *file, int line);
// Null prints "<file>(<line>): wrap_free() tried to free a NULL pointer!" and does nothing else.
void _wrap_free_dbg(void *block, const char *file, int line);
void *_wrap_malloc_iwram_dbg(size_t size, const char *file, int line);
void _wrap_free_iwram_dbg(void *block, const char *file, int line);
void wrap_showusage(); // prints "memory usage: <in use> (peak: <peak>)"

#define wrap_malloc(size) _wrap_malloc_dbg((size), __FILE__, __LINE__)
#define wrap_free(block) _wrap_free_dbg((block), __FILE__, __LINE__)

void wrap_memcpy(void *dst, const void *src, int bytes); // forward, no overlap
void wrap_memcpy16(void *dst, const void *src, int units16);
void wrap_memcpy32(void *dst, const void *src, int units32);
void wrap_memset(void *dst, int value, int bytes); // byte fill with value's low byte
void wrap_memclr(void *dst, int bytes);
