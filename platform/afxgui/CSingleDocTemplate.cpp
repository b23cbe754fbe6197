/*
 * Creates and holds the one document and frame of a single-document template, and gives every
 * document the Save and Save As commands through a detached message map. OpenDocumentFile builds
 * the document and frame from run-time classes on its first call, runs the new-document or open
 * step, then the frame's initial update. Any failure in a call that created them tears both down
 * through CloseAllDocuments. GetDocString splits the resource string at newlines, and GetFilter
 * and the save dialog build on its fields.
 */
#include "platform/afxgui/CSingleDocTemplate.h"

#include <new>

#include "platform/afx/CDocument.h"
#include "platform/afx/MessageBox.h"
#include "platform/afxgui/CCreateContext.h"
#include "platform/afxgui/CFileDialog.h"
#include "platform/afxgui/CFrameWnd.h"
#include "platform/afxgui/CRuntimeClass.h"
#include "platform/afxgui/CWinApp.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/Resources.h"

namespace {

const char kFailedToCreate[] = "空のドキュメントの作成に失敗しました。";

// Compares each application template's document pointer with doc. Null when there is no
// application or no template holds doc; Save As then runs without a filter or default extension.
CSingleDocTemplate* templateOf(const CDocument* doc)
{
    // The application's templates are the only ones; each holds at most one document.
    CWinApp* app = AfxGetApp();
    if (!app)
        return nullptr;
    for (const auto& t : app->GetDocTemplates())
        if (t->GetDocument() == doc)
            return t.get();
    return nullptr;
}

// Asks for a path and saves there. The dialog's initial name is the document's path, or for a
// document never saved its title, with the template's extension added when the title has no dot:
// title "Data" and extension ".txt" give "Data.txt". Cancel or a failed save returns FALSE and
// adds nothing to the recent list.
BOOL saveAs(CDocument* doc)
{
    CSingleDocTemplate* t = templateOf(doc);
    CString ext;
    CString name = doc->GetPathName();
    if (t)
        t->GetDocString(ext, CSingleDocTemplate::filterExt);
    if (name.empty()) {
        name = doc->GetTitle();
        if (!ext.empty() && name.find('.') == CString::npos)
            name += ext;
    }
    // The default extension loses its leading dot: ".txt" becomes "txt"; an empty one passes null
    // to the dialog.
    const CString defExt = !ext.empty() && ext[0] == '.' ? CString(ext.substr(1)) : ext;
    CFileDialog dlg(FALSE, defExt.empty() ? nullptr : defExt.c_str(), name.c_str(),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, t ? t->GetFilter().c_str() : nullptr, AfxGetMainWnd());
    dlg.m_ofn.lpstrTitle = "名前を付けて保存";
    if (dlg.DoModal() != IDOK)
        return FALSE;
    const CString path = dlg.GetPathName();
    if (!doc->DoSave(path.c_str()))
        return FALSE;
    if (CWinApp* app = AfxGetApp())
        app->AddToRecentFileList(path.c_str());
    return TRUE;
}

// Reuses the stored path. Only a successful DoSave puts it in the recent list, and a document
// without a path goes through the dialog.
void save(CDocument* doc)
{
    const CString path = doc->GetPathName();
    if (path.empty()) {
        saveAs(doc);
        return;
    }
    if (doc->DoSave(path.c_str()))
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(path.c_str());
}

// The document's table: the framework's Save and Save As.
BEGIN_DETACHED_MESSAGE_MAP(CDocument, CCmdTarget)
    .CommandFn(ID_FILE_SAVE, CN_COMMAND, save).CommandFn(ID_FILE_SAVE_AS, CN_COMMAND, [](CDocument* d) {
        saveAs(d);
    })
END_MESSAGE_MAP()

} // namespace

// The document strings are loaded once here, from the same resource id that LoadFrame later
// receives.
CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass),
      m_strDocStrings(AfxLoadString(nIDResource))
{}

CSingleDocTemplate::~CSingleDocTemplate()
{
    CloseAllDocuments();
}

void CSingleDocTemplate::CloseAllDocuments()
{
    // The frame and its views go first: views leave the document's list as they go.
    if (m_pFrame && AfxGetApp() && AfxGetApp()->m_pMainWnd == m_pFrame.get())
        AfxGetApp()->m_pMainWnd = nullptr;
    // The application's main-window pointer was cleared above, before the frame is freed here, so
    // it is not left pointing at a destroyed frame.
    m_pFrame.reset();
    m_pOnlyDoc.reset();
}

// Skips index newlines and returns the text up to the next newline or the end. With
// "Title\nDoc\nNew\nText files\n.txt", filterExt (4) skips four newlines and yields ".txt". Too
// few newlines, or an empty field, leaves rString empty and returns FALSE.
BOOL CSingleDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = m_strDocStrings.find('\n', start);
        if (start == CString::npos) {
            rString.clear();
            return FALSE;
        }
        ++start;
    }
    const size_t end = m_strDocStrings.find('\n', start);
    rString = m_strDocStrings.substr(start, end == CString::npos ? CString::npos : end - start);
    return !rString.empty();
}

// With filter name "Text files" and extension ".txt" the first entry is "Text files|*.txt|".
// Without both strings only the all-files entry remains, and the filter always ends in a double
// bar.
CString CSingleDocTemplate::GetFilter() const
{
    CString filter;
    CString name;
    CString ext;
    if (GetDocString(name, filterName) && GetDocString(ext, filterExt))
        filter += name + "|*" + ext + "|";
    filter += "すべてのファイル (*.*)|*.*||";
    return filter;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible)
{
    bool created = false;
    // Only the first call, or a call after CloseAllDocuments, builds a document and frame; later
    // calls reuse the one document and frame.
    if (!m_pOnlyDoc) {
        std::unique_ptr<CObject> object(m_pDocClass ? m_pDocClass->CreateObject() : nullptr);
        auto* doc = dynamic_cast<CDocument*>(object.get());
        if (!doc) {
            AfxMessageBox(kFailedToCreate);
            return nullptr;
        }
        // Ownership passes to m_pOnlyDoc only after the cast succeeded, so an object of the wrong
        // class is freed on the early return.
        object.release();
        m_pOnlyDoc.reset(doc);
        created = true;

        // The context brings the view class, the document, this template and the frame to
        // LoadFrame, which creates the views for this document.
        CCreateContext context;
        context.m_pNewViewClass = m_pViewClass;
        context.m_pCurrentDoc = doc;
        context.m_pNewDocTemplate = this;
        std::unique_ptr<CObject> frameObject(m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr);
        auto* frame = dynamic_cast<CFrameWnd*>(frameObject.get());
        if (frame) {
            frameObject.release();
            m_pFrame.reset(frame);
            context.m_pCurrentFrame = frame;
        }
        // A frame class that does not yield a CFrameWnd and a failed LoadFrame both take down the
        // document created above.
        if (!frame || !frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
            AfxMessageBox(kFailedToCreate);
            CloseAllDocuments();
            return nullptr;
        }
    }
    CDocument* doc = m_pOnlyDoc.get();
    if (lpszPathName == nullptr) {
        CString title;
        GetDocString(title, docName);
        doc->SetTitle(title.c_str());
        // A failed new-document or open step closes only what this call created; an existing
        // document and its frame stay.
        if (!doc->OnNewDocument()) {
            if (created)
                CloseAllDocuments();
            return nullptr;
        }
    } else {
        if (!doc->OpenDocumentFile(lpszPathName)) {
            if (created)
                CloseAllDocuments();
            return nullptr;
        }
        // The document holds the file now and its views show it: the open stands. Without memory
        // for its entry in the recent list, the file is left out of the list.
        if (CWinApp* app = AfxGetApp()) {
            try {
                app->AddToRecentFileList(lpszPathName);
            } catch (const std::bad_alloc&) {
            }
        }
    }
    CWinApp* app = AfxGetApp();
    // The new frame becomes the main window only when no main window is set yet.
    if (created && app && !app->m_pMainWnd)
        app->m_pMainWnd = m_pFrame.get();
    try {
        m_pFrame->InitialUpdateFrame(doc, bMakeVisible);
    } catch (const std::bad_alloc&) {
        // A frame never shown goes with its document, and the caller reports the failure. A shown
        // frame's views already show the document; the frame's idle update brings its title up to
        // date.
        if (created) {
            CloseAllDocuments();
            // The rethrow comes after the teardown, so the caller sees std::bad_alloc with no
            // half-built frame or document left.
            throw;
        }
    }
    return doc;
}
