#pragma once
// The framework's exception for a file that cannot be read or written; the framework reports it
// with its own message box.
#include "platform/afx/CString.h"

class CFileException {
public:
    enum Cause { generic = 1, endOfFile = 2, diskFull = 3 };

    CFileException(int cause, int osError, const CString& fileName);

    // Shows the framework's message for this failure (modal box, OK).
    void ReportError() const;

    int m_cause;
    int m_lOsError;
    CString m_strFileName;
};
