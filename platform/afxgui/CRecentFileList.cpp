/*
 * Keeps the paths in memory, newest first and capped at the size; ReadList and WriteList load and
 * store them in the profile section. UpdateMenu replaces a placeholder menu item with one action
 * per path, each sending command m_nStart plus its index to the main window. Menu texts are
 * numbered, with "&" doubled, and shortened by AfxAbbreviateName.
 */
#include "platform/afxgui/CRecentFileList.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

#include "platform/afx/Profile.h"
#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/CFrameWnd.h"
#include "platform/afxgui/CWinApp.h"
#include "platform/afxgui/MessageMap.h"

namespace {

// Property names on menu actions: the placeholder's saved text, and on each entry the placeholder
// it belongs to.
const char kPlaceholderText[] = "afxMruPlaceholderText";
const char kEntryOf[] = "afxMruEntryOf";

} // namespace

// A negative size is taken as 0, which makes Add do nothing.
CRecentFileList::CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nSize(nSize < 0 ? 0 : nSize), m_nMaxDisplayLength(nMaxDispLen)
{}

void CRecentFileList::Add(const char* lpszPathName)
{
    if (!lpszPathName || !*lpszPathName || m_nSize == 0)
        return;
    const CString path(lpszPathName);
    // Example with size 4 and list A B C D: Add C gives C A B D; Add E then gives E C A B D, cut
    // to E C A B.
    std::erase(m_arrNames, path);
    m_arrNames.insert(m_arrNames.begin(), path);
    if (static_cast<int>(m_arrNames.size()) > m_nSize)
        m_arrNames.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCount())
        m_arrNames.erase(m_arrNames.begin() + nIndex);
}

void CRecentFileList::ReadList()
{
    m_arrNames.clear();
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        // Value names count from 1 to the size, e.g. "File1" and "File2" for the format "File%d".
        entry.Format(m_strEntryFormat.c_str(), i + 1);
        const CString path = GetProfileString(m_strSectionName.c_str(), entry.c_str(), "");
        // Empty values are skipped, so later paths move up and the list has no gaps.
        if (!path.empty())
            m_arrNames.push_back(path);
    }
}

void CRecentFileList::WriteList() const
{
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.c_str(), i + 1);
        // Slots past the count are written empty so paths of a longer earlier list do not return
        // on the next ReadList.
        WriteProfileString(m_strSectionName.c_str(), entry.c_str(),
                           i < GetCount() ? m_arrNames[static_cast<size_t>(i)].c_str() : "");
    }
}

CString CRecentFileList::GetDisplayName(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return CString();
    CString name = AfxAbbreviateName(m_arrNames[static_cast<size_t>(nIndex)], m_nMaxDisplayLength);
    // A "&" of the path is shown, not taken as the mnemonic.
    CString escaped;
    for (char c : name) {
        escaped += c;
        if (c == '&')
            escaped += '&';
    }
    CString text;
    // Example: entry 0 with path "a&b" gives "&1 a&&b", whose number is the mnemonic.
    text.Format("&%d %s", nIndex + 1, escaped.c_str());
    return text;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) const
{
    QAction* placeholder = pCmdUI->m_pAction;
    auto* menu = placeholder ? qobject_cast<QMenu*>(placeholder->parent()) : nullptr;
    // Without a menu behind the item, only its enabled state is set.
    if (!menu) {
        pCmdUI->Enable(GetCount() > 0);
        return;
    }
    const QList<QAction*> actions = menu->actions();
    // Entries of the previous update, tagged with this placeholder, are deleted first so updates
    // do not pile up.
    for (QAction* a : actions)
        if (a->property(kEntryOf).value<void*>() == placeholder)
            delete a;
    // The placeholder's own text is saved only on the first call.
    if (!placeholder->property(kPlaceholderText).isValid())
        placeholder->setProperty(kPlaceholderText, placeholder->text());
    if (GetCount() == 0) {
        placeholder->setVisible(true);
        pCmdUI->Enable(FALSE);
        return;
    }
    placeholder->setVisible(false);
    // Each entry goes just before the placeholder, so the entries keep list order.
    for (int i = 0; i < GetCount(); ++i) {
        auto* entry = new QAction(QString::fromUtf8(GetDisplayName(i).c_str()), menu);
        const UINT id = m_nStart + static_cast<UINT>(i);
        entry->setProperty(kEntryOf, QVariant::fromValue(static_cast<void*>(placeholder)));
        entry->setProperty("afxNoUpdate", true);
        entry->setProperty("afxCommandId", id); // the command it sends, as every menu item carries
        menu->insertAction(placeholder, entry);
        QObject::connect(entry, &QAction::triggered, menu, [id] {
            // The main window is looked up when the entry is clicked.
            if (CWidgetWnd* frame = AfxGetMainWnd())
                frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, CN_COMMAND), 0);
        });
        QObject::connect(entry, &QAction::hovered, menu, [id] {
            // Hovering passes the command id to the frame's SetMessageText when the main window is
            // a frame.
            if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
                frame->SetMessageText(id);
        });
    }
}

CString AfxAbbreviateName(const CString& path, int nMaxLength)
{
    const QString full = QString::fromUtf8(path.c_str());
    // The length is counted in UTF-16 units of the decoded path; a path that fits is returned
    // unchanged.
    if (full.size() <= nMaxLength)
        return path;
    const bool rooted = full.startsWith('/');
    QStringList parts = full.split('/', Qt::SkipEmptyParts);
    // A path made only of slashes is returned unchanged.
    if (parts.isEmpty())
        return path;
    const QString root = rooted ? QStringLiteral("/") : QString();
    const QString fileName = parts.takeLast();
    // Trailing folders are added while the result stays within the length.
    QString tail = fileName;
    QString best;
    const QString first = root + QStringLiteral("...") + '/';
    if ((first + tail).size() <= nMaxLength)
        best = first + tail;
    // Example at 20: "/home/user/docs/report.txt" gives "/.../report.txt", then
    // "/.../docs/report.txt" (exactly 20), and stops because adding "user/" makes 25.
    while (!parts.isEmpty()) {
        const QString candidate = parts.takeLast() + '/' + tail;
        if ((first + candidate).size() > nMaxLength)
            break;
        tail = candidate;
        best = first + tail;
    }
    // When even "..." with the file name is too long, the bare file name is returned, which can
    // still exceed nMaxLength.
    if (best.isEmpty())
        best = fileName;
    return CString(best.toStdString());
}
