#pragma once
// The application object: sets up the profile, the document template tying the document, the
// main frame and the composite view to resource 128, processes the command line, shows the main
// window and names the help file. It handles the about box and the framework's New and Open.
#include "platform/afxgui/CWinApp.h"

class CPastiqApp : public CWinApp {
public:
    CPastiqApp();

    BOOL InitInstance() override;
    afx_msg void OnAppAbout();

    // The executable's path with its three-letter extension replaced by "chm".
    static CString HelpPathFrom(const char* path);

    DECLARE_MESSAGE_MAP()
};
