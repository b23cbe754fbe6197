#pragma once
// Small shared utilities: text output in a given font and colour, number and text conversions,
// and starting a command line as a new process.
#include "platform/afx/CObject.h"
#include "platform/afx/CString.h"
#include "platform/win/WinTypes.h"

class CDC;
struct LOGFONT;

class CVexadraw : public CObject {
public:
    // Writes the text (all its bytes) at the point, placed by the context's text alignment, in a
    // font made from the description and in the colour, on a transparent background, copying the
    // pen's colour. The context's raster mode, font, text colour and background mode are as
    // before afterwards.
    void DrawString(CDC* dc, POINT point, const CString& text, const LOGFONT& font, COLORREF colour);

    // Starts the command line (its first word names the program) as a new process, without a
    // shell and without waiting for it. Nonzero when the process was started, 0 when not.
    int RunProgram(const char* commandLine);

    // Leading white space, an optional sign, then decimal digits up to the first other character;
    // no digits give 0, values beyond the int range give INT_MAX or INT_MIN.
    static int StringToInt(const char* text);
    // "%d".
    static CString IntToString(int value);
    // "%.5f" with a full stop as the decimal point, whatever the process's locale.
    static CString DoubleToString5(double value);
};
