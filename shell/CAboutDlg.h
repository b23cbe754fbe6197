#pragma once
// The about box: the program's banner, icon, title and version, closed by OK or Esc.
#include "platform/afxgui/CDialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
