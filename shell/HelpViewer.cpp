/*
 * Shows a CHM help file in a window of its own. ShowHelpFile opens the file through ChmFile, reads
 * "/toc.hhc" and lets ParseContents turn its object blocks into topics; with no topics it reports
 * failure. HelpWidget shares the open file with its ChmBrowser, which serves every page and
 * picture out of the file, lists the topics as contents and searches their plain text. Only one
 * window lives at a time: the guarded pointer from CurrentWindow closes the earlier one, and the
 * widget deletes itself on close, which resets that pointer to null.
 */
#include "shell/HelpViewer.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

#include <chm_lib.h>

#include <memory>
#include <vector>

#include "platform/afx/MessageBox.h"
#include "platform/afxgui/CWinApp.h"

namespace {

// One open CHM file.
class ChmFile {
public:
    // chm_open gives a null handle when the file cannot be opened; IsOpen and Read check for it.
    explicit ChmFile(const char* path) : m_file(chm_open(path)) {}
    ~ChmFile()
    {
        // A failed open leaves nothing to close.
        if (m_file)
            chm_close(m_file);
    }
    // A copy would close the same handle a second time in its destructor, so copying is forbidden
    // and the file is shared through shared_ptr instead.
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // The bytes of the object at an absolute path ("/index.html"); empty when absent.
    QByteArray Read(const QString& objectPath) const
    {
        // The object is looked up first to learn its length; an unknown path ends here with empty
        // bytes, the same as an empty object.
        chmUnitInfo ui{};
        const QByteArray name = objectPath.toUtf8();
        if (!m_file || chm_resolve_object(m_file, name.constData(), &ui) != CHM_RESOLVE_SUCCESS)
            return {};
        // The buffer is sized to the object's length and then cut to what was actually retrieved;
        // zero or a negative result leaves it empty.
        QByteArray bytes(static_cast<qsizetype>(ui.length), '\0');
        const LONGINT64 got = chm_retrieve_object(m_file, &ui, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                                  static_cast<LONGINT64>(ui.length));
        bytes.truncate(got > 0 ? static_cast<qsizetype>(got) : 0);
        return bytes;
    }

private:
    chmFile* m_file;
};

// The name is what the contents list shows; local is the page's path inside the file, used as its
// URL.
struct Topic {
    QString name;
    QString local;
};

// The entries of the contents file: each object's "Name" and "Local" parameters.
std::vector<Topic> ParseContents(const QString& hhc)
{
    std::vector<Topic> topics;
    // The lazy match together with DotMatchesEverything stops each body at its own closing tag,
    // even when the object spans several lines.
    static const QRegularExpression object(QStringLiteral("<object[^>]*>(.*?)</object>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    // Only parameters written with name before value, both in double quotes, are recognised; any
    // other form is skipped.
    static const QRegularExpression param(QStringLiteral("<param\\s+name=\"([^\"]*)\"\\s+value=\"([^\"]*)\""),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto it = object.globalMatch(hhc); it.hasNext();) {
        const QString body = it.next().captured(1);
        Topic topic;
        for (auto p = param.globalMatch(body); p.hasNext();) {
            const auto m = p.next();
            if (m.captured(1).compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
                topic.name = m.captured(2);
            else if (m.captured(1).compare(QStringLiteral("Local"), Qt::CaseInsensitive) == 0)
                topic.local = m.captured(2);
        }
        // Objects without a Local parameter are dropped, so each row of the contents list matches
        // the topic with the same index.
        if (!topic.local.isEmpty())
            topics.push_back(topic);
    }
    return topics;
}

// Pages and their pictures come out of the help file.
class ChmBrowser : public QTextBrowser {
public:
    ChmBrowser(std::shared_ptr<ChmFile> file, QWidget* parent) : QTextBrowser(parent), m_file(std::move(file))
    {
        // Links inside a page open in this browser, so they come through loadResource and out of
        // the help file too.
        setOpenLinks(true);
    }
    QVariant loadResource(int type, const QUrl& url) override
    {
        // Read needs an absolute path, so a relative link such as "page.html" becomes
        // "/page.html"; an object missing from the file falls back to the base loader.
        QString path = url.path();
        if (!path.startsWith('/'))
            path.prepend('/');
        const QByteArray bytes = m_file->Read(path);
        if (bytes.isEmpty())
            return QTextBrowser::loadResource(type, url);
        // HTML comes back decoded as UTF-8 text; everything else, such as pictures, comes back as
        // raw bytes.
        if (type == QTextDocument::HtmlResource)
            return QString::fromUtf8(bytes);
        return bytes;
    }

private:
    std::shared_ptr<ChmFile> m_file;
};

class HelpWidget : public QWidget {
public:
    HelpWidget(std::shared_ptr<ChmFile> file, std::vector<Topic> topics)
        : m_file(std::move(file)), m_topics(std::move(topics))
    {
        // Closing deletes the widget, and the QPointer in CurrentWindow then turns null.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QString::fromUtf8("Ostrel合成 ヘルプ"));
        resize(820, 560);
        auto* layout = new QHBoxLayout(this);
        m_tabs = new QTabWidget(this);
        // The tabs keep a fixed maximum width while the page takes all the extra room through its
        // stretch of 1.
        m_tabs->setMaximumWidth(260);
        m_browser = new ChmBrowser(m_file, this);
        layout->addWidget(m_tabs);
        layout->addWidget(m_browser, 1);

        m_contents = new QListWidget(m_tabs);
        for (const Topic& t : m_topics)
            m_contents->addItem(t.name);
        m_tabs->addTab(m_contents, QString::fromUtf8("目次"));
        QObject::connect(m_contents, &QListWidget::currentRowChanged, this, [this](int row) {
            // Clearing the list reports row -1, which is ignored here.
            if (row >= 0 && row < static_cast<int>(m_topics.size()))
                m_browser->setSource(QUrl(m_topics[row].local));
        });
        // Whichever way a page comes (contents, link, back, forward, search result), the contents
        // mark its entry, or none when it has none, without opening the entry's page again.
        QObject::connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
            // Without the blocker, setCurrentRow would emit currentRowChanged and load the page a
            // second time, losing the link's anchor.
            const QSignalBlocker following(m_contents);
            m_contents->setCurrentRow(TopicRow(url));
        });

        auto* search = new QWidget(m_tabs);
        auto* searchLayout = new QVBoxLayout(search);
        m_query = new QLineEdit(search);
        m_query->setPlaceholderText(QString::fromUtf8("検索する語"));
        m_results = new QListWidget(search);
        searchLayout->addWidget(m_query);
        searchLayout->addWidget(m_results, 1);
        m_tabs->addTab(search, QString::fromUtf8("検索"));
        // A search runs only when Enter is pressed in the field, not on each keystroke.
        QObject::connect(m_query, &QLineEdit::returnPressed, this, [this] { Search(m_query->text()); });
        QObject::connect(m_results, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
            // Each result keeps its page path under UserRole, set when Search creates it.
            m_browser->setSource(QUrl(item->data(Qt::UserRole).toString()));
        });

        // This selection fires the connection above and so loads the first topic's page; it has to
        // come after the connections.
        if (!m_topics.empty())
            m_contents->setCurrentRow(0);

        // Esc closes the window wherever its focus lies, as it closes the program's dialogs.
        WindowKey(Qt::Key_Escape, this, &QWidget::close);
        // Back and forward work wherever the focus lies too, not only on the page. A window's
        // shortcut comes before the page's own key handling, so on the page they still go one step.
        WindowKey(Qt::ALT | Qt::Key_Left, m_browser, &QTextBrowser::backward);
        WindowKey(Qt::ALT | Qt::Key_Right, m_browser, &QTextBrowser::forward);
    }

    void ShowPage(HelpPage page)
    {
        // Search is tab 1 because it was added second; every other value shows the contents.
        m_tabs->setCurrentIndex(page == HelpPage::Search ? 1 : 0);
        if (page == HelpPage::Search)
            m_query->setFocus();
    }

    // Lists the topics whose text holds the words.
    void Search(const QString& words)
    {
        // Old results go first, so an empty query leaves the list empty.
        m_results->clear();
        const QString needle = words.trimmed();
        if (needle.isEmpty())
            return;
        for (const Topic& t : m_topics) {
            // Each topic's page is read and parsed again on every search, and the trimmed query is
            // matched as one substring of the page's plain text, without case, so markup never
            // matches.
            QTextDocument doc;
            doc.setHtml(QString::fromUtf8(m_file->Read('/' + t.local)));
            if (doc.toPlainText().contains(needle, Qt::CaseInsensitive)) {
                auto* item = new QListWidgetItem(t.name, m_results);
                item->setData(Qt::UserRole, t.local);
            }
        }
    }

    QTextBrowser* Browser() const { return m_browser; }
    QListWidget* Results() const { return m_results; }

private:
    // A key that runs `action` wherever the focus lies in the window.
    template <typename Receiver, typename Action>
    void WindowKey(QKeyCombination key, Receiver* receiver, Action action)
    {
        // The shortcut is a child of the window and goes away with it.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // WindowShortcut fires wherever the focus is within this window, but not in other windows.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, receiver, action);
    }

    // The contents entry of a page, -1 when it has none; a part of the page does not matter.
    int TopicRow(const QUrl& page) const
    {
        // Both paths lose their leading slashes and are compared without case; query and fragment
        // are left out, so "/intro.html#s2" matches a topic whose local is "intro.html". The first
        // match wins.
        const QString path = PagePath(page);
        for (size_t i = 0; i < m_topics.size(); ++i)
            if (PagePath(QUrl(m_topics[i].local)).compare(path, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }
    static QString PagePath(const QUrl& page)
    {
        QString path = page.path();
        // Every leading slash is removed, not just one.
        while (path.startsWith('/'))
            path.remove(0, 1);
        return path;
    }

    std::shared_ptr<ChmFile> m_file;
    std::vector<Topic> m_topics;
    QTabWidget* m_tabs = nullptr;
    QTextBrowser* m_browser = nullptr;
    QListWidget* m_contents = nullptr;
    QLineEdit* m_query = nullptr;
    QListWidget* m_results = nullptr;
};

QPointer<HelpWidget>& CurrentWindow()
{
    // The QPointer turns null by itself once the window is deleted, so no caller holds a dangling
    // pointer.
    static QPointer<HelpWidget> window;
    return window;
}

} // namespace

int ShowHelpFile(const char* path, HelpPage page)
{
    // A null path is replaced so that chm_open always gets a string.
    auto file = std::make_shared<ChmFile>(path ? path : "");
    std::vector<Topic> topics;
    // An unreadable file and a contents file without topics both end in the same message.
    if (file->IsOpen())
        topics = ParseContents(QString::fromUtf8(file->Read(QStringLiteral("/toc.hhc"))));
    if (topics.empty()) {
        AfxMessageBox("ヘルプの起動に失敗しました。");
        return FALSE;
    }
    // An earlier window is closed so that only one help window exists.
    if (CurrentWindow())
        CurrentWindow()->close();
    // The window has no parent, so it is a top-level window.
    CurrentWindow() = new HelpWidget(std::move(file), std::move(topics));
    // The tab is chosen and the search field focused before the window appears.
    CurrentWindow()->ShowPage(page);
    CurrentWindow()->show();
    return TRUE;
}

int ShowHelp(HelpPage page)
{
    CWinApp* app = AfxGetApp();
    // Without an application object the path is null, and the help fails with the message.
    return ShowHelpFile(app ? app->m_pszHelpFilePath : nullptr, page);
}

QWidget* HelpWindow()
{
    // This is null after the window has been closed and deleted.
    return CurrentWindow();
}
