/*
 * Starts the application. It registers the resources, links the composite view to the trim dialog
 * and the filter bar, registers the single-document template and lets the command line create the
 * first document and main window. It then derives the help file's path from the executable's path.
 * An environment variable can make the program report its title and close itself right after
 * starting.
 */
#include "shell/CPastiqApp.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/afxgui/CCommandLineInfo.h"
#include "platform/afxgui/CSingleDocTemplate.h"
#include "platform/afxgui/FrameworkIds.h"
#include "resources/ProgramResources.h"
#include "resources/Resource.h"
#include "view/CPastiqView.h"
#include "shell/CAboutDlg.h"
#include "shell/CDlgTrim.h"
#include "shell/CMainFrame.h"
#include "shell/DocumentClass.h"

BEGIN_MESSAGE_MAP(CPastiqApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &CPastiqApp::OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

namespace {

// With OSTREL_SELF_TEST_EXIT set, the program prints its main window's title once the event loop
// has started and closes the window: a check that the whole program starts.
void ScheduleSelfTestExit()
{
    // Only the variable's presence counts; its value is never read.
    if (std::getenv("OSTREL_SELF_TEST_EXIT") == nullptr)
        return;
    // A zero-delay timer fires only once the event loop is running, which is after InitInstance
    // has returned.
    QTimer::singleShot(0, [] {
        if (CWidgetWnd* frame = AfxGetMainWnd()) {
            std::printf("%s\n", frame->GetWindowText().c_str());
            std::fflush(stdout);
            // This takes the frame's normal close path, including its wait for a running fill.
            frame->OnClose();
        }
    });
}

// The composite view's ties to the shell: the trim dialog and the main frame's post-filter bar.
void ConnectCompositeView()
{
    // The runner receives the current trim by reference and writes the new value back only on OK.
    // It returns the dialog's result code.
    CPastiqView::SetTrimDialogRunner([](int& trim) {
        CDlgTrim dialog(nullptr);
        dialog.m_trim = trim;
        const INT_PTR result = dialog.DoModal();
        if (result == IDOK)
            trim = dialog.m_trim;
        return static_cast<int>(result);
    });
    CPastiqView::SetFilterBarHandler([](BOOL enable) {
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->EnableDialogBar(enable);
    });
}

} // namespace

CPastiqApp::CPastiqApp() : CWinApp(nullptr)
{}

CString CPastiqApp::HelpPathFrom(const char* path)
{
    // A null path gives an empty name. Only the last three characters are overwritten, so a.exe
    // gives a.chm, and a path shorter than three characters is returned unchanged.
    CString help = path ? path : "";
    if (help.size() >= 3) {
        help[help.size() - 3] = 'c';
        help[help.size() - 2] = 'h';
        help[help.size() - 1] = 'm';
    }
    return help;
}

BOOL CPastiqApp::InitInstance()
{
    RegisterProgramResources();
    AfxEnableControlContainer();
    SetRegistryKey("Kobelt");
    LoadStdProfileSettings(4);
    // The view's links are installed before the template creates any view.
    ConnectCompositeView();

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, PastiqDocClass(), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CPastiqView)));

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // ProcessShellCommand creates the document, the frame and the view. m_pMainWnd is used only
    // after it has succeeded.
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();

    m_eHelpType = afxHTMLHelp;
    const CString help = HelpPathFrom(m_pszHelpFilePath);
    // help holds its own copy of the text, so the old string can be freed before the new copy
    // takes its place.
    std::free(const_cast<char*>(m_pszHelpFilePath));
    m_pszHelpFilePath = strdup(help.c_str());

    ScheduleSelfTestExit();
    return TRUE;
}

void CPastiqApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
