#pragma once
// The end of a text after its first n bytes.
#include "platform/afx/CString.h"

// s without its first n bytes (lengths count bytes of the UTF-8 text, so a character of several
// bytes counts all of them); a text shorter than n bytes gives "文字列が短すぎます...StrRight".
CString StrRight(const CString& s, int n);
