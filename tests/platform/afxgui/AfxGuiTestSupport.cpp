/*
 * Implements the test document, view, frame and application declared in AfxGuiTestSupport.h. Each
 * handler only appends its tag ("view:shared", "doc:doc" and so on) to CallLog. The message maps
 * alone decide which class answers which id, so the routing tests can read the order of view,
 * document, frame and application from the log. The application's constructor registers the menu,
 * accelerators and strings under IDR_TEST. It then adds a single-document template that ties the
 * three window classes together for the framework's New command.
 */
#include "AfxGuiTestSupport.h"

#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/CSingleDocTemplate.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/Resources.h"

// A function-local static exists from its first use by any handler or test, whatever the order of
// static initialization. AfxGuiTest::SetUp clears it before each test.
std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

// Dynamic creation lets the document template build this class from RUNTIME_CLASS(CTestDoc).
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
    ON_COMMAND(ID_TEST_SHARED, &CTestDoc::OnShared)
    ON_COMMAND(ID_TEST_DOC, &CTestDoc::OnDocOnly)
    ON_UPDATE_COMMAND_UI(ID_TEST_DOC, &CTestDoc::OnUpdateDocOnly)
    ON_UPDATE_COMMAND_UI(ID_TEST_CHECKED, &CTestDoc::OnUpdateChecked)
END_MESSAGE_MAP()

void CTestDoc::Serialize(CArchive& ar)
{
    // Storing writes m_text as one LF-ended line. Loading takes only the first line of the file.
    if (ar.IsStoring()) {
        ar.WriteString((m_text + "\n").c_str());
    } else {
        CString line;
        ar.ReadString(line);
        m_text = line;
    }
}

BOOL CTestDoc::OnNewDocument()
{
    // Logged before the base call, then m_text is reset to its starting value. The base call
    // clears the path, as CDocumentTest checks.
    CallLog().push_back("doc:new");
    m_text = "text";
    return CDocument::OnNewDocument();
}

void CTestDoc::OnShared()
{
    CallLog().push_back("doc:shared");
}
void CTestDoc::OnDocOnly()
{
    CallLog().push_back("doc:doc");
}
void CTestDoc::OnUpdateDocOnly(CCmdUI* pCmdUI)
{
    // The enable state follows m_enableDocOnly. The routing tests show that a command disabled
    // this way neither runs nor fires through its accelerator.
    pCmdUI->Enable(m_enableDocOnly);
}
void CTestDoc::OnUpdateChecked(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_checked);
}

IMPLEMENT_DYNCREATE(CTestView, CView)

BEGIN_MESSAGE_MAP(CTestView, CView)
    ON_MESSAGE(WM_TEST_MESSAGE, &CTestView::OnProgramMessage)
    ON_COMMAND(ID_TEST_SHARED, &CTestView::OnShared)
END_MESSAGE_MAP()

void CTestView::OnInitialUpdate()
{
    ++m_initialUpdates;
    CallLog().push_back("view:initial");
    CView::OnInitialUpdate();
}

LRESULT CTestView::OnProgramMessage(WPARAM, LPARAM lParam)
{
    // lParam must point to an int owned by the sender, which stays alive because SendMessage
    // returns only after this handler.
    CallLog().push_back("view:message " + std::to_string(*reinterpret_cast<int*>(lParam)));
    return 0;
}

void CTestView::OnShared()
{
    CallLog().push_back("view:shared");
}

IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_TEST_SHARED, &CTestFrame::OnShared)
    ON_COMMAND(ID_TEST_DOC, &CTestFrame::OnDocOnly)
    ON_COMMAND(ID_TEST_FRAME, &CTestFrame::OnFrameOnly)
END_MESSAGE_MAP()

int CTestFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The base frame is created first; -1 from either step aborts the window's creation.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Two panes; pane 0 shows the idle text and the prompt of the highlighted menu item.
    static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR};
    if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 2))
        return -1;
    return 0;
}

void CTestFrame::OnShared()
{
    CallLog().push_back("frame:shared");
}
void CTestFrame::OnDocOnly()
{
    CallLog().push_back("frame:doc");
}
void CTestFrame::OnFrameOnly()
{
    CallLog().push_back("frame:frame");
}

// New and Open go to CWinApp's own handlers; the test ids end here when no earlier target takes
// them.
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
    ON_COMMAND(ID_TEST_SHARED, &CTestApp::OnShared)
    ON_COMMAND(ID_TEST_DOC, &CTestApp::OnDocOnly)
    ON_COMMAND(ID_TEST_FRAME, &CTestApp::OnFrameOnly)
    ON_COMMAND(ID_TEST_APP, &CTestApp::OnAppOnly)
END_MESSAGE_MAP()

CTestApp::CTestApp()
{
    // Registered before the template is made; the template refers to these resources through
    // IDR_TEST.
    RegisterTestResources();
    AddDocTemplate(new CSingleDocTemplate(IDR_TEST, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                          RUNTIME_CLASS(CTestView)));
}

void CTestApp::OnShared()
{
    CallLog().push_back("app:shared");
}
void CTestApp::OnDocOnly()
{
    CallLog().push_back("app:doc");
}
void CTestApp::OnFrameOnly()
{
    CallLog().push_back("app:frame");
}
void CTestApp::OnAppOnly()
{
    CallLog().push_back("app:app");
}

void RegisterTestResources()
{
    // Newline-separated fields in the framework's document-string layout: window title,
    // new-document name, file-type name, filter and extension.
    AfxRegisterString(IDR_TEST, "Ostrel合成\n新規ﾌｧｲﾙ\nOstrel合成\nOstrel合成ﾌｧｲﾙ(*.psq)\n.psq");
    AfxRegisterString(AFX_IDS_IDLEMESSAGE, "2つのﾌｧｲﾙを見栄えよく合成します");
    // The text before the newline is the status-bar prompt shown while the item is highlighted.
    AfxRegisterString(ID_FILE_NEW, "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ");
    AfxRegisterString(ID_TEST_DOC, "文書の命令\n文書");
    // Popup 0 holds New, separator, the recent-file placeholder, separator and Exit, at indices 0
    // to 4. Popup 1 holds the document, checked and unhandled items at 0, 1 and 2. The tests reach
    // the items by these indices.
    AfxRegisterMenu(
        IDR_TEST,
        {AfxMenuItem::Sub("ﾌｧｲﾙ(&F)", {AfxMenuItem::Cmd(ID_FILE_NEW, "新規作成(&N)\tCtrl+N"), AfxMenuItem::Sep(),
                                       AfxMenuItem::Cmd(ID_FILE_MRU_FILE1, "最近使ったﾌｧｲﾙ"), AfxMenuItem::Sep(),
                                       AfxMenuItem::Cmd(ID_APP_EXIT, "終了(&X)")}),
         AfxMenuItem::Sub("試験(&T)",
                          {AfxMenuItem::Cmd(ID_TEST_DOC, "文書(&D)"), AfxMenuItem::Cmd(ID_TEST_CHECKED, "印(&C)"),
                           AfxMenuItem::Cmd(ID_TEST_UNHANDLED, "なし(&U)")})});
    // Ctrl+C maps to ID_EDIT_COPY, which nothing handles. Left maps to the document's command and
    // X to the frame's.
    AfxRegisterAccelerators(IDR_TEST, {{FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
                                       {FVIRTKEY, VK_LEFT, ID_TEST_DOC},
                                       {FVIRTKEY, 'X', ID_TEST_FRAME}});
}
