#pragma once
// Fixture of the window-class tests: a temporary folder holding the profile, message boxes
// answered at once and recorded, file dialogs answered by the test, and small document, view and
// frame classes that record what reaches them.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include "common/IsolatedTest.h"
#include "platform/afx/CArchive.h"
#include "platform/afx/CDocument.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/afxgui/CFileDialog.h"
#include "platform/afxgui/CFrameWnd.h"
#include "platform/afxgui/CStatusBar.h"
#include "platform/afxgui/CView.h"
#include "platform/afxgui/CWinApp.h"

// Every handler appends its name here, so that tests see who ran and in which order.
std::vector<std::string>& CallLog();

class AfxGuiTest : public IsolatedTest {
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        CallLog().clear();
    }
    void TearDown() override
    {
        CFileDialog::SetAnswerer({});
        IsolatedTest::TearDown();
    }
};

// A document whose file is one line of text.
class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
public:
    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    afx_msg void OnShared();
    afx_msg void OnDocOnly();
    afx_msg void OnUpdateDocOnly(CCmdUI* pCmdUI);
    afx_msg void OnUpdateChecked(CCmdUI* pCmdUI);

    CString m_text = "text";
    BOOL m_enableDocOnly = TRUE;
    BOOL m_checked = FALSE;
    DECLARE_MESSAGE_MAP()
};

// A view that records its initial update and the one program message it handles.
class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override;
    afx_msg LRESULT OnProgramMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnShared();

    int m_initialUpdates = 0;
    DECLARE_MESSAGE_MAP()
};

constexpr UINT WM_TEST_MESSAGE = WM_APP + 7;
constexpr UINT ID_TEST_SHARED = 40001;    // handled by view, document, frame and application
constexpr UINT ID_TEST_DOC = 40002;       // handled by document, frame and application
constexpr UINT ID_TEST_FRAME = 40003;     // handled by frame and application
constexpr UINT ID_TEST_APP = 40004;       // handled by the application only
constexpr UINT ID_TEST_CHECKED = 40005;   // an update rule that only checks
constexpr UINT ID_TEST_UNHANDLED = 40006; // no handler anywhere
constexpr UINT IDR_TEST = 300;            // the test frame's resources

// A frame with a status bar of two panes.
class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)
public:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    afx_msg void OnShared();
    afx_msg void OnDocOnly();
    afx_msg void OnFrameOnly();

    CStatusBar m_statusBar;
    DECLARE_MESSAGE_MAP()
};

// The application: the framework's New and Open, and the end of every routing test.
class CTestApp : public CWinApp {
public:
    CTestApp();
    afx_msg void OnShared();
    afx_msg void OnDocOnly();
    afx_msg void OnFrameOnly();
    afx_msg void OnAppOnly();
    DECLARE_MESSAGE_MAP()
};

// Registers the test frame's menu, accelerators and strings.
void RegisterTestResources();
