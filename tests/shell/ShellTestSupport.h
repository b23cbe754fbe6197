#pragma once
// Fixture of the application tests: a temporary profile, message boxes answered at once and
// recorded, and the real application started through its InitInstance.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/IsolatedTest.h"
#include "document/CPastiqDoc.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/afxgui/CDialog.h"
#include "platform/afxgui/CFileDialog.h"
#include "shell/CMainFrame.h"
#include "shell/CPastiqApp.h"

// Records the view codes the document broadcasts, as a view of the document.
class CodeRecorder : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_VIEW_COMMAND)
            codes.push_back(CommandCode(lParam));
        return 0;
    }
    std::vector<int> codes;
};

class ShellTest : public IsolatedTest {
protected:
    void TearDown() override
    {
        m_app.reset();
        CFileDialog::SetAnswerer({});
        CDialog::SetModalRunner({});
        IsolatedTest::TearDown();
    }

    // Starts the application with the command-line arguments; InitInstance's result.
    BOOL Start(std::vector<CString> arguments = {})
    {
        m_app = std::make_unique<CPastiqApp>();
        m_app->m_arguments = std::move(arguments);
        // What the framework's entry routine names: the executable with the extension HLP.
        m_app->m_pszHelpFilePath = strdup("/opt/ostrel/Ostrelmix.HLP");
        return m_app->InitInstance();
    }
    // Ends the run as closing the main window does: the frame writes its profile values.
    void Close()
    {
        if (CMainFrame* frame = Frame())
            frame->DestroyWindow();
        // The window goes now, as the event loop would take it, while what it refers to is there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CMainFrame* Frame() const { return m_app ? dynamic_cast<CMainFrame*>(m_app->m_pMainWnd) : nullptr; }
    CPastiqDoc* Doc() const { return Frame() ? dynamic_cast<CPastiqDoc*>(Frame()->GetActiveDocument()) : nullptr; }
    std::unique_ptr<CPastiqApp> m_app;
};
