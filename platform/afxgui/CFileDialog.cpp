#include "platform/afxgui/CFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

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
    for (char& c : m_strFilter)
        if (c == '|')
            c = '\0';
    m_strFilter.push_back('\0');
    m_strFilter.push_back('\0');
    m_ofn.Flags = dwFlags;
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
    m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
}

CString CFileDialog::GetFileName() const
{
    const size_t slash = m_strPathName.find_last_of('/');
    return slash == CString::npos ? m_strPathName : CString(m_strPathName.substr(slash + 1));
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const size_t dot = name.find_last_of('.');
    return dot == CString::npos ? CString() : CString(name.substr(dot + 1));
}

void CFileDialog::OnInitDone()
{}
void CFileDialog::OnTypeChange()
{}

CString CFileDialog::WithDefaultExtension(const CString& name) const
{
    if (m_bOpenFileDialog || m_strDefExt.empty() || name.empty())
        return name;
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot != CString::npos && (slash == CString::npos || dot > slash))
        return name;
    return name + "." + m_strDefExt;
}

CString CFileDialog::GetStartFolder() const
{
    if (m_strInitialName.find('/') != CString::npos)
        return QFileInfo(QString::fromUtf8(m_strInitialName.c_str())).absolutePath().toStdString();
    const CString last = GetProfileString(kSection, kLastFolder, "");
    if (!last.empty() && QFileInfo(QString::fromUtf8(last.c_str())).isDir())
        return last;
    return QDir::currentPath().toStdString();
}

INT_PTR CFileDialog::DoModal()
{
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
    if (answer.filterIndex != 0 && answer.filterIndex != m_ofn.nFilterIndex) {
        m_ofn.nFilterIndex = answer.filterIndex;
        OnTypeChange();
    }
    if (!answer.confirm || answer.fileName.empty())
        return IDCANCEL;
    const CString path = WithDefaultExtension(answer.fileName);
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
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        nameFilters << parts[i] + QStringLiteral(" (") + patterns + ')';
        shownNames << parts[i].simplified();
    }
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        const qsizetype index = static_cast<qsizetype>(m_ofn.nFilterIndex) - 1;
        if (index >= 0 && index < nameFilters.size())
            dialog.selectNameFilter(nameFilters[index]);
    }
    dialog.setDirectory(QString::fromUtf8(GetStartFolder().c_str()));
    if (!m_strInitialName.empty())
        dialog.selectFile(QString::fromUtf8(m_strInitialName.c_str()));
    OnInitDone();
    dialog.setDefaultSuffix(QString::fromUtf8(m_strDefExt.c_str()));
    // The signal names the type as the list shows it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [this, &dialog, shownNames](const QString& f) {
                         m_ofn.nFilterIndex = static_cast<DWORD>(shownNames.indexOf(f.simplified()) + 1);
                         OnTypeChange();
                         dialog.setDefaultSuffix(QString::fromUtf8(m_strDefExt.c_str()));
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    m_strPathName = dialog.selectedFiles().front().toStdString();
    return IDOK;
}
