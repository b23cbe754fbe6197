#pragma once
// What the command line asks the program to do at start-up: a new document, or the document
// whose path is the first argument that is not an option ("-...": paths here start with "/").
#include "platform/afx/CString.h"
#include "platform/win/WinTypes.h"

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FileNothing };

    virtual ~CCommandLineInfo() = default;
    // Called for each argument; bFlag when it is an option (without its leading character).
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    int m_nShellCommand = FileNew;
    CString m_strFileName;
};
