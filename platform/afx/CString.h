#pragma once
// The framework's string: text in UTF-8 (byte lengths, as the multi-byte code page counts them).
#include <cstdarg>
#include <string>
#include <string_view>

class CString : public std::string {
public:
    using std::string::string;
    CString() = default;
    CString(const std::string& s) : std::string(s) {}
    CString(std::string&& s) : std::string(std::move(s)) {}
    CString(std::string_view s) : std::string(s) {}

    int GetLength() const { return static_cast<int>(size()); }
    bool IsEmpty() const { return empty(); }
    void Empty() { clear(); }
    operator const char*() const { return c_str(); }

    // printf-style formatting in the C locale conventions of the C library.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static CString FormatV(const char* fmt, va_list args);
};
