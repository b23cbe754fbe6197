#include "platform/afx/CDocument.h"

#include <algorithm>
#include <cstdint>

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

void reportOpenFailure(const char* path)
{
    AfxMessageBox((CString("ﾌｧｲﾙを開けません：") + path).c_str());
}

void reportSaveFailure(const char* path)
{
    AfxMessageBox((CString("ﾌｧｲﾙを保存できません：") + (path ? path : "")).c_str());
}

} // namespace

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
    const size_t slash = m_strPathName.find_last_of('/');
    m_strTitle = slash == CString::npos ? m_strPathName : CString(m_strPathName.substr(slash + 1));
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
        reportOpenFailure(path);
        return FALSE;
    }
    return SerializeWith(file, CArchive::load);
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
    if (!OnOpenDocument(path))
        return FALSE;
    SetPathName(path);
    return TRUE;
}

BOOL CDocument::DoSave(const char* path)
{
    if (!OnSaveDocument(path))
        return FALSE;
    SetPathName(path);
    return TRUE;
}
