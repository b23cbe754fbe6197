/*
 * Implements the shared utilities. DrawString saves each device-context setting it changes and
 * puts it back after writing the text, RunProgram hands the command line to the platform's
 * detached start, and the conversions work on C text with fixed formats.
 */
#include "toolkit/CVexadraw.h"

#include <locale.h>

#include <climits>
#include <cstdio>

#include "platform/win/CDC.h"
#include "platform/win/CFont.h"
#include "platform/win/Process.h"

void CVexadraw::DrawString(CDC* dc, POINT point, const CString& text, const LOGFONT& font, COLORREF colour)
{
    if (dc == nullptr) {
        return;
    }
    // Each Set call returns the old value, which is kept here so it can be put back below.
    const int oldMode = dc->SetROP2(R2_COPYPEN);
    CFont created;
    created.CreateFontIndirect(&font);
    CFont* oldFont = dc->SelectObject(&created);
    const COLORREF oldColour = dc->SetTextColor(colour);
    const int oldBackground = dc->SetBkMode(TRANSPARENT);
    dc->TextOut(point.x, point.y, text.c_str(), text.GetLength());
    // The old font is put back only when the selection returned one.
    if (oldFont != nullptr) {
        dc->SelectObject(oldFont);
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldBackground);
    dc->SetROP2(oldMode);
    // The created font is deleted only after the old one is back in the context, so it is no
    // longer selected.
    created.DeleteObject();
}

int CVexadraw::RunProgram(const char* commandLine)
{
    return StartDetachedProcess(commandLine);
}

int CVexadraw::StringToInt(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    // Skips spaces and the characters from tab to carriage return.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Accumulated as a magnitude that stops growing once it is beyond every int.
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Growth stops once the magnitude passes INT_MAX + 1, so the long long cannot overflow.
        // INT_MAX + 1 itself is kept, so "-2147483648" gives INT_MIN exactly, and "99999999999"
        // stops at 9999999999 and is clamped to INT_MAX.
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) {
            magnitude = magnitude * 10 + (*p - '0');
        }
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

CString CVexadraw::IntToString(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return CString(text);
}

CString CVexadraw::DoubleToString5(double value)
{
    // The C locale's formatting for this thread only, so the process's locale (which a desktop
    // application takes from its environment) never changes the decimal point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // The locale is switched for the calling thread only, and the previous one is put back right
    // after formatting.
    const locale_t previous = uselocale(cLocale);
    char text[128];
    std::snprintf(text, sizeof text, "%.5f", value);
    uselocale(previous);
    return CString(text);
}
