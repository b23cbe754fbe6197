#pragma once
// The application object: the program's one CWinApp-derived global. It runs the program
// (AfxWinMain: InitInstance, the event loop, ExitInstance), keeps the profile and the recent-file
// list, owns the document templates, and handles the framework's file commands New, Open, the
// recent files and Exit at the end of the command routing.
#include <memory>
#include <vector>

#include "platform/afx/CString.h"
#include "platform/afx/CWinThread.h"
#include "platform/afxgui/MessageMap.h"
#include "platform/win/WinTypes.h"

class CCmdUI;
class CCommandLineInfo;
class CDocument;
class CRecentFileList;
class CSingleDocTemplate;
class CWidgetWnd;
class QCursor;

enum AFX_HELP_TYPE { afxWinHelp = 0, afxHTMLHelp = 1 };

class CWinApp : public CWinThread {
public:
    // Without a name the application's name is string AFX_IDS_APP_TITLE, or the program's title.
    explicit CWinApp(const char* lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // Saves the recent-file list; the program's exit code.
    virtual int ExitInstance();
    // The event loop until the main window closes, then ExitInstance.
    virtual int Run();

    // The last step of the command routing: the application's table.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra);

    void SetRegistryKey(const char* lpszRegistryKey);
    // A recent-file list of nMaxMRU entries read from "Recent File List" ("File%d"), and
    // "PreviewPages" from "Settings".
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    void AddDocTemplate(CSingleDocTemplate* pTemplate); // the application owns it
    const std::vector<std::unique_ptr<CSingleDocTemplate>>& GetDocTemplates() const { return m_templates; }

    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // FALSE when the command failed: the program should end.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    virtual void AddToRecentFileList(const char* lpszPathName);

    // The profile under the application's name.
    UINT GetProfileInt(const char* section, const char* entry, int nDefault);
    BOOL WriteProfileInt(const char* section, const char* entry, int nValue);
    CString GetProfileString(const char* section, const char* entry, const char* lpszDefault = nullptr);
    BOOL WriteProfileString(const char* section, const char* entry, const char* lpszValue);

    // A cursor of the program's resources (null for an unknown id).
    const QCursor* LoadCursor(UINT nIDResource) const;

    // The framework's commands.
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnAppExit();
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    afx_msg BOOL OnOpenRecentFile(UINT nID);

    // Destroys the frames and documents of every template (the end of the run).
    void CloseAllDocuments();

    CWidgetWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName = nullptr;
    const char* m_pszRegistryKey = nullptr;
    const char* m_pszProfileName = nullptr;
    // Allocated with malloc: the program may replace it (free, then a fresh copy).
    const char* m_pszHelpFilePath = nullptr;
    AFX_HELP_TYPE m_eHelpType = afxWinHelp;
    UINT m_nNumPreviewPages = 0;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    // The command line's arguments after the program's name.
    std::vector<CString> m_arguments;

protected:
    std::vector<std::unique_ptr<CSingleDocTemplate>> m_templates;

private:
    CString m_strAppName;
    CString m_strRegistryKey;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWidgetWnd* AfxGetMainWnd();
const char* AfxGetAppName();
// Nothing to set up here; kept for the start-up sequence.
void AfxEnableControlContainer();

// The message box (a modal box with the application's name as title, OK and the warning icon),
// the wait cursor (the application's override cursor), the Japanese texts of the platform's own
// dialogs, and dialogs that leave the screen as soon as they close (DialogEraser), for the user
// interface.
void AfxInstallUserInterface();

// The program's entry: the widgets application, the message box and wait cursor of the user
// interface, then the application object's InitInstance, Run or ExitInstance.
int AfxWinMain(int argc, char** argv);
