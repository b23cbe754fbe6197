/*
 * DoModal clears the path, then either asks the installed Answerer (Answered) or shows Qt's
 * non-native file dialog (Shown). On IDOK it saves the chosen file's folder to the profile for
 * GetStartFolder to use later. The filter is stored with NULs, and filterParts splits it back into
 * description and pattern pairs. In the shown dialog, LocalTexts rewrites the size and date cells
 * in the program's locale, and ColumnFit widens the dialog on show so the columns fit. Both paths
 * call OnInitDone, and on a type change they set m_ofn.nFilterIndex before OnTypeChange.
 */
#include "platform/afxgui/CFileDialog.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"

namespace {

CFileDialog::Answerer& answerer()
{
    static CFileDialog::Answerer a;
    return a;
}

// The filter's descriptions and patterns in order.
QStringList filterParts(const std::string& filter)
{
    // Stops at an empty part (the double NUL) or at the string's end. For example, "A\0*.a\0\0"
    // gives A and *.a, and the scan stops on the NUL after *.a. A last part with no NUL after it
    // runs to the end (npos).
    QStringList parts;
    size_t start = 0;
    while (start < filter.size() && filter[start] != '\0') {
        const size_t end = filter.find('\0', start);
        parts << QString::fromUtf8(filter.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// The file list as the program's language writes it: the list itself writes sizes and dates as
// the system's locale does, whatever the program's.
class LocalTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        // Only the displayed text of the size and date columns changes; other roles and columns
        // pass through.
        if (!files || role != Qt::DisplayRole || (index.column() != kSize && index.column() != kDate))
            return QIdentityProxyModel::data(index, role);
        // The proxy's index is mapped to the source model before the file model is asked about the
        // file.
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDate)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        if (files->isDir(source)) // a folder shows no size
            return QIdentityProxyModel::data(index, role);
        return QLocale().formattedDataSize(files->size(source));
    }

    // QFileSystemModel's columns: 0 name, 1 size, 2 type, 3 date.
    static constexpr int kSize = 1;
    static constexpr int kType = 2;
    static constexpr int kDate = 3;
};

// The widest texts the size, type and date columns are likely to show: sizes just short of each
// unit's next, the folder's type and those of the filter's patterns, a date of wide digits.
QStringList sampleTexts(int column, const QStringList& patterns, const QString& folder)
{
    QStringList texts;
    switch (column) {
    case LocalTexts::kSize:
        // unit runs through 1, 1024, ... up to 2^40, which gives five samples. Each is 999 of its
        // unit plus 1023/1024 of it, for example 1023999 bytes when unit is 1024, just short of
        // the next unit.
        for (qint64 unit = 1; unit <= (qint64(1) << 40); unit *= 1024)
            texts << QLocale().formattedDataSize(unit * 1000 - 1);
        break;
    case LocalTexts::kType:
        texts << QFileIconProvider().type(QFileInfo(folder));
        // Each "*.ext" pattern becomes a sample name such as "x.txt" ("*.txt".mid(1) is ".txt"),
        // matched by extension only. "*.*" names no type and is skipped.
        for (const QString& pattern : patterns)
            if (pattern.startsWith(QStringLiteral("*.")) && pattern != QStringLiteral("*.*"))
                texts << QMimeDatabase()
                             .mimeTypeForFile(QStringLiteral("x") + pattern.mid(1), QMimeDatabase::MatchExtension)
                             .comment();
        break;
    case LocalTexts::kDate:
        texts << QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)), QLocale::ShortFormat);
        break;
    default:
        break;
    }
    return texts;
}

// The detailed list shows its name, size, type and date whole: the last three as wide as what
// they show, the name taking the rest but no less than the dialog first gave it, and the dialog,
// once laid out and before it appears, wide enough for all four at the widest texts expected.
class ColumnFit : public QObject {
public:
    ColumnFit(QFileDialog& dialog, QStringList patterns, QString folder)
        : QObject(&dialog), m_patterns(std::move(patterns)), m_folder(std::move(folder))
    {
        // Finds the list by its object name; without it nothing is adjusted and no filter is
        // installed.
        QTreeView* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view)
            return;
        QHeaderView* header = view->header();
        // The name column's first width is kept as the least it gets when the dialog is sized.
        m_name = header->sectionSize(0);
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        // The dialog is the QObject parent, so this object lives and dies with it.
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* dialog = qobject_cast<QFileDialog*>(object);
        QTreeView* view = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (event->type() != QEvent::Show || !view)
            return false;
        const QHeaderView* header = view->header();
        const QFontMetrics metrics(view->font());
        // A cell's text has a focus frame's margin and a pixel on either side.
        const int padding = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        // needed is the name column's width plus, for each other column, its size hint or its
        // widest sample plus padding, whichever is larger.
        int needed = std::max(m_name, header->sectionSizeHint(0));
        for (int c = 1; c < header->count(); ++c) {
            int width = header->sectionSizeHint(c);
            for (const QString& text : sampleTexts(c, m_patterns, m_folder))
                width = std::max(width, metrics.horizontalAdvance(text) + padding);
            needed += width;
        }
        // The growth is capped at the screen room left. For example, needed 700 against a 560
        // viewport asks for 140, but only 80 remain on the screen, so the dialog grows by 80. A
        // growth of zero or less leaves the size alone.
        int wider = needed - view->viewport()->width();
        if (const QScreen* screen = dialog->screen())
            wider = std::min(wider, screen->availableGeometry().width() - dialog->frameGeometry().width());
        if (wider > 0)
            dialog->resize(dialog->width() + wider, dialog->height());
        // The Show event is never consumed.
        return false;
    }

private:
    QStringList m_patterns;
    QString m_folder;
    int m_name = 0;
};

// Where the program last chose a file through a file dialog: open and save dialogs alike.
constexpr char kSection[] = "File Dialog";
constexpr char kLastFolder[] = "LastFolder";

} // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CWidgetWnd)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName, DWORD dwFlags,
                         const char* lpszFilter, CWidgetWnd* pParentWnd, DWORD, BOOL)
    : m_bOpenFileDialog(bOpenFileDialog), m_strInitialName(lpszFileName ? lpszFileName : ""),
      m_pParentWnd(pParentWnd)
{
    m_strFilter = lpszFilter ? lpszFilter : "";
    // "Text|*.txt|" becomes "Text\0*.txt\0", and two NULs are added to end it.
    for (char& c : m_strFilter)
        if (c == '|')
            c = '\0';
    m_strFilter.push_back('\0');
    m_strFilter.push_back('\0');
    m_ofn.Flags = dwFlags;
    // Points into m_strFilter, so it stays valid only while that string is unchanged.
    m_ofn.lpstrFilter = m_strFilter.c_str();
    SetDefExt(lpszDefExt);
}

CFileDialog::~CFileDialog() = default;

CFileDialog::Answerer CFileDialog::SetAnswerer(Answerer a)
{
    Answerer previous = std::move(answerer());
    answerer() = std::move(a);
    return previous;
}

void CFileDialog::SetDefExt(const char* lpsz)
{
    m_strDefExt = lpsz ? lpsz : "";
    // An empty extension is published as null.
    m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
}

CString CFileDialog::GetFileName() const
{
    // Only '/' separates folders here.
    const size_t slash = m_strPathName.find_last_of('/');
    return slash == CString::npos ? m_strPathName : CString(m_strPathName.substr(slash + 1));
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const size_t dot = name.find_last_of('.');
    // The extension after the last dot: "a.tar.gz" gives "gz", and a name without a dot gives an
    // empty string.
    return dot == CString::npos ? CString() : CString(name.substr(dot + 1));
}

void CFileDialog::OnInitDone()
{}
void CFileDialog::OnTypeChange()
{}

CString CFileDialog::WithDefaultExtension(const CString& name) const
{
    // Only a save dialog with a default extension appends one.
    if (m_bOpenFileDialog || m_strDefExt.empty() || name.empty())
        return name;
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    // A dot counts only after the last slash. With txt as the extension, "dir.v/report" becomes
    // "dir.v/report.txt", while "a/report.doc" is kept.
    if (dot != CString::npos && (slash == CString::npos || dot > slash))
        return name;
    return name + "." + m_strDefExt;
}

CString CFileDialog::GetStartFolder() const
{
    // An initial name containing a slash gives its folder, and a relative one is resolved against
    // the working folder.
    if (m_strInitialName.find('/') != CString::npos)
        return QFileInfo(QString::fromUtf8(m_strInitialName.c_str())).absolutePath().toStdString();
    const CString last = GetProfileString(kSection, kLastFolder, "");
    // The remembered folder is used only if it still is a folder.
    if (!last.empty() && QFileInfo(QString::fromUtf8(last.c_str())).isDir())
        return last;
    return QDir::currentPath().toStdString();
}

INT_PTR CFileDialog::DoModal()
{
    // Cleared first, so a cancel leaves no stale path.
    m_strPathName.clear();
    const INT_PTR result = answerer() ? Answered(answerer()(*this)) : Shown();
    if (result == IDOK)
        WriteProfileString(
            kSection, kLastFolder,
            QFileInfo(QString::fromUtf8(m_strPathName.c_str())).absolutePath().toUtf8().constData());
    return result;
}

INT_PTR CFileDialog::Answered(const Answer& answer)
{
    OnInitDone();
    // 0, or the type already selected, changes nothing and calls no OnTypeChange.
    if (answer.filterIndex != 0 && answer.filterIndex != m_ofn.nFilterIndex) {
        m_ofn.nFilterIndex = answer.filterIndex;
        OnTypeChange();
    }
    if (!answer.confirm || answer.fileName.empty())
        return IDCANCEL;
    // The default extension is applied after OnTypeChange, so an extension set there counts.
    const CString path = WithDefaultExtension(answer.fileName);
    // An open dialog with OFN_FILEMUSTEXIST cancels for a missing file, as the real dialog would
    // not accept it.
    if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) &&
        !QFileInfo::exists(QString::fromUtf8(path.c_str())))
        return IDCANCEL;
    m_strPathName = path;
    return IDOK;
}

INT_PTR CFileDialog::Shown()
{
    QFileDialog dialog(m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setProxyModel(new LocalTexts(&dialog));
    // The descriptions name their patterns already ("全てのﾌｧｲﾙ(*.*)"): the list shows them alone.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (m_ofn.Flags & OFN_OVERWRITEPROMPT) == 0);
    if (m_ofn.lpstrTitle)
        dialog.setWindowTitle(QString::fromUtf8(m_ofn.lpstrTitle));
    const QStringList parts = filterParts(m_strFilter);
    QStringList nameFilters;
    QStringList shownNames; // each type as the list shows it: its description alone
    QStringList allPatterns;
    // Takes description and pattern pairs, and drops a lone trailing description. Qt separates
    // patterns by spaces, so "*.txt;*.log" becomes "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        nameFilters << parts[i] + QStringLiteral(" (") + patterns + ')';
        shownNames << parts[i].simplified();
        allPatterns << patterns.split(' ', Qt::SkipEmptyParts);
    }
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        // The index counts from 1; 0 or one past the list selects nothing, and Qt keeps its own
        // first filter.
        const qsizetype index = static_cast<qsizetype>(m_ofn.nFilterIndex) - 1;
        if (index >= 0 && index < nameFilters.size())
            dialog.selectNameFilter(nameFilters[index]);
    }
    const QString folder = QString::fromUtf8(GetStartFolder().c_str());
    dialog.setDirectory(folder);
    new ColumnFit(dialog, allPatterns, folder); // the dialog owns it
    if (!m_strInitialName.empty())
        dialog.selectFile(QString::fromUtf8(m_strInitialName.c_str()));
    // Runs after the dialog is set up but before the default suffix is read, so a change to
    // m_strDefExt made in it takes effect.
    OnInitDone();
    dialog.setDefaultSuffix(QString::fromUtf8(m_strDefExt.c_str()));
    // The signal names the type as the list shows it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [this, &dialog, shownNames](const QString& f) {
                         // Compares simplified descriptions. A name not in the list gives index 0.
                         m_ofn.nFilterIndex = static_cast<DWORD>(shownNames.indexOf(f.simplified()) + 1);
                         OnTypeChange();
                         dialog.setDefaultSuffix(QString::fromUtf8(m_strDefExt.c_str()));
                     });
    // A rejected dialog, or one that selected no file, cancels.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    m_strPathName = dialog.selectedFiles().front().toStdString();
    return IDOK;
}
