/*
 * FormatV first measures the result with a copy of the argument list, because a list read once
 * cannot be read again. It then formats into a buffer one byte longer for the zero. A failed or
 * empty format gives an empty string.
 */
#include "platform/afx/CString.h"

#include <cstdio>
#include <vector>

CString CString::FormatV(const char* fmt, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    return CString(buf.data(), static_cast<size_t>(n));
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    *this = FormatV(fmt, args);
    va_end(args);
}
