#include "platform/afx/CDocument.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/afx/CArchive.h"
#include "platform/afx/CFile.h"
#include "platform/afx/CFileException.h"
#include "platform/afx/MessageBox.h"
#include "platform/win/FileHead.h"

namespace {

// A view position is its index plus one, so that null marks the end.
POSITION positionOf(size_t index)
{
    return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(index + 1));
}

size_t indexOf(POSITION pos)
{
    return static_cast<size_t>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
}

void reportSaveFailure(const char* path)
{
    AfxMessageBox((CString("ﾌｧｲﾙを保存できません：") + (path ? path : "")).c_str());
}

// The part of the path after its last slash.
CString FileNameOf(const CString& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == CString::npos ? path : CString(path.substr(slash + 1));
}

} // namespace

void CDocument::ReportOpenFailure(const char* path)
{
    AfxMessageBox((CString("ﾌｧｲﾙを開けません：") + path).c_str());
}

CDocument::CDocument() = default;
CDocument::~CDocument() = default;

void CDocument::AddView(CWnd* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CDocument::RemoveView(CWnd* view)
{
    std::erase(m_views, view);
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_views.empty() ? nullptr : positionOf(0);
}

CWnd* CDocument::GetNextView(POSITION& pos) const
{
    const size_t i = indexOf(pos);
    if (!pos || i >= m_views.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i + 1 < m_views.size() ? positionOf(i + 1) : nullptr;
    return m_views[i];
}

void CDocument::SetPathName(const char* path)
{
    m_strPathName = path ? path : "";
    m_strTitle = FileNameOf(m_strPathName);
}

void CDocument::SetTitle(const char* title)
{
    m_strTitle = title ? title : "";
}

BOOL CDocument::OnNewDocument()
{
    m_strPathName.clear();
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path)
{
    // Only a regular file is read, told from its status before anything opens it: opening a
    // pipe would wait for a writer, and a device or a folder holds no document. An empty file is
    // read like any other, and the document's reader judges it.
    CFile file;
    if (!IsRegularFile(path) || !file.Open(path, CFile::modeRead)) {
        ReportOpenFailure(path);
        return FALSE;
    }
    try {
        return SerializeWith(file, CArchive::load);
    } catch (const std::bad_alloc&) {
        // What was read is gone with the unwinding; the document took none of it.
        ReportOpenFailure(path);
        return FALSE;
    }
}

BOOL CDocument::OnSaveDocument(const char* path)
{
    // The file is replaced whole once everything has been written, so a failed save leaves it
    // as it was.
    CArchive ar(path);
    try {
        Serialize(ar);
        if (ar.IsFormatRejected())
            return FALSE;
        ar.Close();
    } catch (const CFileException&) {
        reportSaveFailure(path);
        return FALSE;
    }
    return TRUE;
}

BOOL CDocument::SerializeWith(CFile& file, UINT mode)
{
    CArchive ar(&file, mode);
    try {
        Serialize(ar);
        ar.Close();
    } catch (const CFileException& e) {
        e.ReportError();
        return FALSE;
    }
    return ar.IsFormatRejected() ? FALSE : TRUE;
}

BOOL CDocument::OpenDocumentFile(const char* path)
{
    // The new path and title are made first, so that taking them after a successful open
    // cannot fail.
    CString newPath;
    CString newTitle;
    try {
        newPath = path ? path : "";
        newTitle = FileNameOf(newPath);
    } catch (const std::bad_alloc&) {
        ReportOpenFailure(path);
        return FALSE;
    }
    if (!OnOpenDocument(path))
        return FALSE;
    m_strPathName.swap(newPath);
    m_strTitle.swap(newTitle);
    return TRUE;
}

BOOL CDocument::DoSave(const char* path)
{
    if (!OnSaveDocument(path))
        return FALSE;
    SetPathName(path);
    return TRUE;
}
