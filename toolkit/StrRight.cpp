#include "toolkit/StrRight.h"

CString StrRight(const CString& s, int n)
{
    if (s.GetLength() < n) {
        return CString("文字列が短すぎます...StrRight");
    }
    // A negative n leaves nothing to drop.
    return CString(s.substr(n < 0 ? 0 : static_cast<size_t>(n)));
}
