// corestring: ASCII case mapping (a-z and A-Z only, no locale) and the extension test on file names.
#pragma once

#include <cstring>

inline char zeb_toupper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
inline char zeb_tolower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// Raises a-z of text to A-Z in place; returns text.
inline char *zeb_upcase(char *text)
{
    for (char *p = text; *p; p++)
        *p = zeb_toupper(*p);
    return text;
}

// Copies length bytes of src to dst with A-Z lowered; zero bytes are copied like any other.
inline void zeb_downcopy(char *dst, const char *src, int length)
{
    for (int i = 0; i < length; i++)
        dst[i] = zeb_tolower(src[i]);
}

// 1 when the last "." of name, not its first character, starts extension (given with its dot) in any case.
inline int zeb_hasextension(const char *name, const char *extension)
{
    const char *dot = strrchr(name, '.');
    if (!dot || dot == name)
        return 0;
    for (; *dot && zeb_toupper(*dot) == zeb_toupper(*extension); dot++, extension++) {
    }
    return *dot == 0 && *extension == 0;
}
