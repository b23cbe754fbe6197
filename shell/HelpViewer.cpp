#include "shell/HelpViewer.h"

#include "platform/afx/MessageBox.h"

void ShowHelp(HelpPage)
{
    // No help viewer is part of the build: every start fails as a missing viewer would.
    AfxMessageBox("ヘルプの起動に失敗しました。");
}
