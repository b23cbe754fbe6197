#pragma once
// The framework's document: an ordered list of views (windows), a path and a title, and the
// framework's open and save steps around the document's Serialize.
#include <vector>

#include "platform/afx/CCmdTarget.h"
#include "platform/afx/CObList.h"
#include "platform/afx/CString.h"
#include "platform/win/CWnd.h"
#include "platform/win/WinTypes.h"

class CArchive;
class CFile;

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // Views in the order they were added; a view is added once.
    void AddView(CWnd* view);
    void RemoveView(CWnd* view);
    POSITION GetFirstViewPosition() const;
    // The view at pos; pos moves on to the next view, null after the last.
    CWnd* GetNextView(POSITION& pos) const;

    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and, as title, the path's file name.
    void SetPathName(const char* path);
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const char* title);

    // The framework's new step: empties the path.
    virtual BOOL OnNewDocument();
    // The framework's open step: opens the file, which must be a regular file, and reads it
    // through Serialize. FALSE, after the framework's message, when the file is not a regular
    // file or cannot be opened or read, or there is no memory to read it; FALSE without a message
    // when Serialize rejected the content's format.
    virtual BOOL OnOpenDocument(const char* path);
    // The framework's save step: writes the document through Serialize and replaces the file
    // with it whole. FALSE, after the framework's message, when the file cannot be replaced (it
    // then stays as it was); FALSE without a message when Serialize refused to write the document.
    virtual BOOL OnSaveDocument(const char* path);

    // Opening and saving as the document template runs them: the path (and title) change only
    // when the whole step succeeded.
    BOOL OpenDocumentFile(const char* path);
    BOOL DoSave(const char* path);

    // The framework's message that the file at path cannot be opened.
    static void ReportOpenFailure(const char* path);

private:
    // Serialize through an archive on the open file; FALSE after a file error (reported) or
    // when the content's format was rejected.
    BOOL SerializeWith(CFile& file, UINT mode);

    std::vector<CWnd*> m_views;
    CString m_strPathName;
    CString m_strTitle;
};
