/*
 * Implements the application object and the free functions that reach it through one global
 * pointer, which the constructor sets. Commands that reach OnCmdMsg go to this class's table,
 * where the New, Open and Exit commands and four recent-file ids lead to the handlers here. Every
 * open goes to the first registered template. Run blocks in the Qt event loop and calls
 * ExitInstance only afterwards, and ExitInstance writes the recent-file list back to the profile.
 */
#include "platform/afxgui/CWinApp.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/afx/AppName.h"
#include "platform/afx/CDocument.h"
#include "platform/afx/Profile.h"
#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/CCommandLineInfo.h"
#include "platform/afxgui/CFileDialog.h"
#include "platform/afxgui/CFrameWnd.h"
#include "platform/afxgui/Cursors.h"
#include "platform/afxgui/CRecentFileList.h"
#include "platform/afxgui/CSingleDocTemplate.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/Resources.h"

namespace {

CWinApp* g_app = nullptr;

} // namespace

// Only ID_FILE_MRU_FILE1 has an update rule. Each of the four command entries passes its own id,
// so OnOpenRecentFile receives ID_FILE_MRU_FILE1 + 0 to + 3 and turns it into list index 0 to 3.
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
        .CommandFn(ID_FILE_MRU_FILE1 + 0, CN_COMMAND,
                   [](CWinApp* app) { app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 0); })
        .CommandFn(ID_FILE_MRU_FILE1 + 1, CN_COMMAND,
                   [](CWinApp* app) { app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 1); })
        .CommandFn(ID_FILE_MRU_FILE1 + 2, CN_COMMAND,
                   [](CWinApp* app) { app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 2); })
        .CommandFn(ID_FILE_MRU_FILE1 + 3, CN_COMMAND, [](CWinApp* app) {
            app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 3);
        }) ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* lpszAppName)
{
    // The most recently constructed application object is the one that AfxGetApp and AfxGetMainWnd
    // report.
    g_app = this;
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        // The pointer refers into m_strAppName, so it lives as long as this object. Without a name
        // it stays null, and AfxGetAppName then falls back to the resource string.
        m_pszAppName = m_strAppName.c_str();
    }
}

CWinApp::~CWinApp()
{
    CloseAllDocuments();
    std::free(const_cast<char*>(m_pszHelpFilePath));
    // An object that is no longer the current one leaves the global alone.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return 0;
}

int CWinApp::Run()
{
    const int code = QApplication::exec();
    const int exitCode = ExitInstance();
    // A nonzero code from the event loop wins. ExitInstance still runs, but its code is used only
    // when the loop returned 0: a loop code of 0 and an ExitInstance code of 2 give 2.
    return code != 0 ? code : exitCode;
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    return AfxDispatchCmdMsg(this, nID, nCode, pExtra);
}

void CWinApp::SetRegistryKey(const char* lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_strRegistryKey.c_str();
    // A null key is stored as an empty string, and the profile name is whatever AfxGetAppName
    // returns at this moment.
    m_pszProfileName = AfxGetAppName();
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // With nMaxMRU 0 no list exists: saving and adding do nothing, the recent-file commands return
    // FALSE, and their menu entry is disabled.
    if (nMaxMRU > 0) {
        m_pRecentFileList = std::make_unique<CRecentFileList>(ID_FILE_MRU_FILE1, "Recent File List", "File%d",
                                                              static_cast<int>(nMaxMRU));
        m_pRecentFileList->ReadList();
    }
    m_nNumPreviewPages = GetProfileInt("Settings", "PreviewPages", 0);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* pTemplate)
{
    if (pTemplate)
        m_templates.emplace_back(pTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (size_t i = 0; i < m_arguments.size(); ++i) {
        const CString& arg = m_arguments[i];
        // Paths here start with "/", so only "-" marks an option.
        const BOOL flag = arg.size() > 1 && arg[0] == '-';
        const BOOL last = i + 1 == m_arguments.size();
        // A flag reaches ParseParam without its dash, so "-x" arrives as "x". A lone "-" counts as
        // a plain parameter, and only the final argument is marked last.
        rCmdInfo.ParseParam(flag ? arg.c_str() + 1 : arg.c_str(), flag, last);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // A handler for ID_FILE_NEW in the application's table takes precedence, and OnFileNew
        // runs only without one. Success means that a main window now exists.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName.c_str()) != nullptr;
    default:
        // Any other shell command succeeds without doing anything.
        return TRUE;
    }
}

CDocument* CWinApp::OpenDocumentFile(const char* lpszFileName)
{
    if (m_templates.empty())
        return nullptr;
    // The command line, the open command and the recent list all open here: running out of
    // memory where the document does not answer for it (the frame and its views made, their first
    // update) is a failed open with its message, never an exception in the event loop.
    try {
        // Only the first template is ever used; any others are held but never opened through.
        return m_templates.front()->OpenDocumentFile(lpszFileName);
    } catch (const std::bad_alloc&) {
        // A null name is reported as an empty one.
        CDocument::ReportOpenFailure(lpszFileName != nullptr ? lpszFileName : "");
        return nullptr;
    }
}

void CWinApp::AddToRecentFileList(const char* lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int nDefault)
{
    return static_cast<UINT>(::GetProfileInt(section, entry, nDefault));
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int nValue)
{
    return ::WriteProfileInt(section, entry, nValue);
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* lpszDefault)
{
    return ::GetProfileString(section, entry, lpszDefault ? lpszDefault : "");
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* lpszValue)
{
    return ::WriteProfileString(section, entry, lpszValue ? lpszValue : "");
}

const QCursor* CWinApp::LoadCursor(UINT nIDResource) const
{
    return AfxFindCursor(nIDResource);
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    if (m_templates.empty())
        return;
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    m_templates.front()->GetFilter().c_str(), m_pMainWnd);
    dlg.m_ofn.lpstrTitle = "開く";
    // The dialog's own bookkeeping (the folder it remembers) running out of memory fails the open
    // as the open itself would.
    INT_PTR answer = IDCANCEL;
    try {
        answer = dlg.DoModal();
    } catch (const std::bad_alloc&) {
        // The failure is reported with whatever path the dialog holds at that moment.
        CDocument::ReportOpenFailure(dlg.GetPathName().c_str());
        return;
    }
    if (answer != IDOK)
        return;
    // A cancelled dialog opens nothing, and a failed open is left to OpenDocumentFile's own
    // handling.
    OpenDocumentFile(dlg.GetPathName().c_str());
}

void CWinApp::OnAppExit()
{
    // Exit does nothing when there is no main window.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return FALSE;
    // An id that gives an index outside 0 to GetCount() - 1 returns FALSE, which leaves the
    // command unhandled.
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetCount())
        return FALSE;
    const CString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path.c_str()))
        m_pRecentFileList->Remove(index);
    return TRUE;
}

void CWinApp::CloseAllDocuments()
{
    for (auto& t : m_templates)
        t->CloseAllDocuments();
    // The pointer is cleared after every template has closed its documents, so AfxGetMainWnd
    // reports null from then on.
    m_pMainWnd = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWidgetWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

const char* AfxGetAppName()
{
    // The static string keeps the returned text alive after the call. While no application name is
    // set, the text is loaded from AFX_IDS_APP_TITLE, or is kAppTitle when that string is empty.
    static CString name;
    if (g_app && g_app->m_pszAppName)
        return g_app->m_pszAppName;
    name = AfxLoadString(AFX_IDS_APP_TITLE);
    if (name.empty())
        name = kAppTitle;
    return name.c_str();
}

void AfxEnableControlContainer()
{}
