#pragma once
// Small shared utilities: text output in a given font and colour, number and text conversions,
// and starting a command line as a new process.
#include "platform/afx/CObject.h"
#include "platform/afx/CString.h"
#include "platform/win/WinTypes.h"

class CVexadraw : public CObject {
public:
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
