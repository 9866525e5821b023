// coremem: heap wrappers with usage accounting, and block copy and fill helpers.
// Depends on the C heap and the platform's usable-size query (coreplatform.h). Game thread only.
#include "coremem.h"

#include <cstdlib>
#include <cstring>

#include "coredebug.h"
#include "coreplatform.h"

// ---- module state ----

uint32_t g_mem_in_use = 0;
uint32_t g_mem_in_use_peak = 0;

// ---- internal functions ----

static size_t coremem_usable(void *block) { return coreplatform_blocksize(block); }

// ---- public functions ----

void *_wrap_malloc(size_t size) { return malloc(size); }
void _wrap_free(void *block) { free(block); }
void *_wrap_malloc_iwram(size_t size) { return malloc(size); }
void _wrap_free_iwram(void *block) { free(block); }

// Charges the block's usable size, not the requested one, because the free side has only the
// pointer and must take off the same amount. A request for 10 bytes that gets a block of 24 counts
// as 24.
void *_wrap_malloc_dbg(size_t size, const char *file, int line)
{
    void *block = malloc(size);
    if (!block) {
        _dbg_printf("%s(%d): wrap_malloc(%d) failed!\n", file, line, (int)size);
        return nullptr;
    }
    g_mem_in_use += (uint32_t)coremem_usable(block);
    if (g_mem_in_use > g_mem_in_use_peak)
        g_mem_in_use_peak = g_mem_in_use;
    return block;
}

// Takes blocks of the debug family only: one from the plain family was never added, so taking it
// off could wrap the unsigned counter below zero.
void _wrap_free_dbg(void *block, const char *file, int line)
{
    if (!block) {
        _dbg_printf("%s(%d): wrap_free() tried to free a NULL pointer!\n", file, line);
        return;
    }
    // The size has to be read before the block goes back to the heap.
    g_mem_in_use -= (uint32_t)coremem_usable(block);
    free(block);
}

void *_wrap_malloc_iwram_dbg(size_t size, const char *file, int line)
{
    return _wrap_malloc_dbg(size, file, line);
}

void _wrap_free_iwram_dbg(void *block, const char *file, int line) { _wrap_free_dbg(block, file, line); }

void wrap_showusage()
{
    _dbg_printf("memory usage: %d (peak: %d)\n", (int)g_mem_in_use, (int)g_mem_in_use_peak);
}

// Word copies go through memcpy so unaligned blocks stay defined behaviour.
void wrap_memcpy(void *dst, const void *src, int bytes)
{
    uint8_t *d = (uint8_t *)dst;
    const uint8_t *s = (const uint8_t *)src;
    // Seven bytes go as one word and three single bytes; a zero or negative count copies nothing.
    for (; bytes > 3; bytes -= 4, d += 4, s += 4)
        memcpy(d, s, 4);
    for (; bytes > 0; bytes--)
        *d++ = *s++;
}

void wrap_memcpy16(void *dst, const void *src, int units16)
{
    // A negative count cast to size_t would become a huge length, so it is stopped here.
    if (units16 > 0)
        memcpy(dst, src, (size_t)units16 * 2);
}

void wrap_memcpy32(void *dst, const void *src, int units32)
{
    if (units32 > 0)
        memcpy(dst, src, (size_t)units32 * 4);
}

void wrap_memset(void *dst, int value, int bytes)
{
    uint8_t *d = (uint8_t *)dst;
    uint8_t byte = (uint8_t)value;
    // Repeats the byte in all four places, 0xAB giving 0xABABABAB, so the word reads the same in
    // either byte order.
    uint32_t word = byte * 0x01010101u;
    for (; bytes > 3; bytes -= 4, d += 4)
        memcpy(d, &word, 4);
    for (; bytes > 0; bytes--)
        *d++ = byte;
}

void wrap_memclr(void *dst, int bytes) { wrap_memset(dst, 0, bytes); }
