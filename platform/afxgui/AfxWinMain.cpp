// The program's entry routine and the user interface of the framework's message box and wait
// cursor.
#include <QApplication>
#include <QCursor>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/afx/MessageBox.h"
#include "platform/afx/WaitCursor.h"
#include "platform/afxgui/CWinApp.h"
#include "platform/afxgui/CWidgetWnd.h"
#include "platform/afxgui/DialogEraser.h"

namespace {

// The modal message box: the application's title, OK and the warning icon.
int showMessageBox(const char* text, UINT)
{
    CWidgetWnd* owner = AfxGetMainWnd();
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(AfxGetAppName()), QString::fromUtf8(text ? text : ""),
                    QMessageBox::Ok, owner ? owner->GetWidget() : nullptr);
    box.exec();
    return IDOK;
}

void showWaitCursor(bool begin)
{
    if (begin)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

// The executable's path with the extension "HLP" in place of its own.
char* helpFilePath()
{
    QString path = QCoreApplication::applicationFilePath();
    const qsizetype slash = path.lastIndexOf('/');
    const qsizetype dot = path.lastIndexOf('.');
    if (dot > slash)
        path.truncate(dot);
    path += QStringLiteral(".HLP");
    return strdup(path.toUtf8().constData());
}

// Qt's Japanese translation keeps the file list's type names ("Folder") where the file dialog
// had them before they moved to the icon provider: they are looked up there too.
class PlatformTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return text;
    }
};

// The platform's own dialogs and buttons (file dialogs, "Cancel") speak the program's language,
// whatever the system's: Japanese dates, sizes and numbers, and Qt's Japanese translations where
// they are installed, once per application object. The program's own number texts are the C
// library's in the C locale and do not follow it.
void loadPlatformTranslations()
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    const QString name = QStringLiteral("platformTranslations");
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto translator = std::make_unique<PlatformTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    translator->setObjectName(name);
    translator->setParent(app); // the application object owns it from here
    QCoreApplication::installTranslator(translator.release());
}

} // namespace

void AfxInstallUserInterface()
{
    loadPlatformTranslations();
    DialogEraser::Install();
    SetMessageBoxHandler(showMessageBox);
    SetWaitCursorHandler(showWaitCursor);
}

int AfxWinMain(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    AfxInstallUserInterface();
    const QStringList args = QCoreApplication::arguments();
    app->m_arguments.clear();
    for (qsizetype i = 1; i < args.size(); ++i)
        app->m_arguments.emplace_back(args[i].toStdString());
    std::free(const_cast<char*>(app->m_pszHelpFilePath));
    app->m_pszHelpFilePath = helpFilePath();

    int code = 0;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    // A main window still open at the end is destroyed as closing it would (its WM_DESTROY
    // handling writes its settings); windows and documents go while the widgets application
    // still exists.
    if (app->m_pMainWnd && app->m_pMainWnd->GetWidget())
        app->m_pMainWnd->DestroyWindow();
    app->CloseAllDocuments();
    SetMessageBoxHandler({});
    SetWaitCursorHandler({});
    return code;
}
