// corebytes: little-endian 16- and 32-bit values at any byte address. Each access is one unaligned-safe
// copy, byte-reversed on big-endian hosts, so the values never depend on the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies n bytes between a little-endian field and a host value, in either direction.
inline void zeb_lecopy(void *dst, const void *src, size_t n)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < n; i++)
        ((uint8_t *)dst)[i] = ((const uint8_t *)src)[n - 1 - i];
#else
    memcpy(dst, src, n);
#endif
}

inline uint16_t zeb_le16(const uint8_t *p)
{
    uint16_t v;
    zeb_lecopy(&v, p, sizeof v);
    return v;
}

inline uint32_t zeb_le32(const uint8_t *p)
{
    uint32_t v;
    zeb_lecopy(&v, p, sizeof v);
    return v;
}

// Stores the low 16 bits of value.
inline void zeb_putle16(uint8_t *p, uint32_t value)
{
    uint16_t v = (uint16_t)value;
    zeb_lecopy(p, &v, sizeof v);
}

inline void zeb_putle32(uint8_t *p, uint32_t value) { zeb_lecopy(p, &value, sizeof value); }
