#pragma once
// The single-document template: the one document, its frame and the frame's views, created from
// run-time classes, and the document string of its resource ("window title\nnew document's
// name\nname for New\nfilter name\nfilter extension").
//
// It also gives every document the framework's Save and Save As commands: Save writes to the
// document's path (Save As when it has none); Save As asks for a path in a save dialog. Both end
// in the document's save step; a saved path goes into the recent-file list.
#include <memory>

#include "platform/afx/CCmdTarget.h"
#include "platform/afx/CString.h"
#include "platform/win/WinTypes.h"

class CDocument;
class CFrameWnd;
class CRuntimeClass;

class CSingleDocTemplate : public CCmdTarget {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt };

    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    // A new document (null path) or the file at the path, in the one document. The first call
    // creates the document, the frame (which creates the views) and makes the frame the main
    // window once the document step succeeded. The document step runs with the views in place;
    // then every view's initial update runs and the frame is shown. Null, after the framework's
    // or the document's message, when creation or the document step failed; a document and frame
    // created by this call then go again. Once the document step succeeded the open stands:
    // running out of memory for the recent-file list leaves the file out of it, and in the update
    // of a frame already shown leaves the views as the document step left them (std::bad_alloc
    // from the first update of a new frame goes to the caller, after the frame and document went).
    virtual CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE);

    BOOL GetDocString(CString& rString, DocStringIndex index) const;
    // The file dialogs' filter: this template's type and all files.
    CString GetFilter() const;

    CDocument* GetDocument() const { return m_pOnlyDoc.get(); }
    CFrameWnd* GetFrame() const { return m_pFrame.get(); }
    void CloseAllDocuments();

    UINT m_nIDResource;

private:
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    std::unique_ptr<CFrameWnd> m_pFrame;
    std::unique_ptr<CDocument> m_pOnlyDoc;
};
