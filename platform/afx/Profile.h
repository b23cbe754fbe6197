#pragma once
// The application's profile: int and text values by section and value name, kept with QSettings
// in INI form under the company and application names (~/.config/Kobelt/Ostrel合成.conf).
#include "platform/afx/CString.h"
#include "platform/win/WinTypes.h"

// A value that is missing, or that does not read as an int, gives the default.
int GetProfileInt(const char* section, const char* entry, int defaultValue);
BOOL WriteProfileInt(const char* section, const char* entry, int value);
CString GetProfileString(const char* section, const char* entry, const char* defaultValue = "");
BOOL WriteProfileString(const char* section, const char* entry, const char* value);

// Points the profile at another INI file (tests); an empty path goes back to the user's file.
void SetProfilePath(const char* path);
