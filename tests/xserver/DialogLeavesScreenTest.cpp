// On a real X server (with a window manager where the script started one): each kind of modal
// dialog, confirmed with Enter, is off the screen before the code that showed it goes on, and the
// window beneath shows on the screen exactly as before the dialog opened. The screen is read back
// from the server right after the dialog returns, before the event loop runs again, as the first
// moment of a command the dialog started.
//
// Enter comes through the X server, as a key a user presses: the dialog's own loop takes it and
// returns. (Qt's test keys run the event loop once more after each key, which would repaint the
// window before the dialog returns.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "common/IsolatedTest.h"
#include "common/UserInput.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/WaitCursor.h"
#include "platform/afxgui/CDialog.h"
#include "platform/afxgui/CFileDialog.h"
#include "platform/afxgui/CPropertyPage.h"
#include "platform/afxgui/CPropertySheet.h"
#include "platform/afxgui/CWinApp.h"
#include "platform/afxgui/DialogTemplates.h"

namespace {

constexpr UINT IDD_ASK = 341;
constexpr UINT IDD_PAGE = 342;

void RegisterTemplates()
{
    using I = AfxDialogItem;
    AfxRegisterDialogTemplate(IDD_ASK, {"ﾄﾘﾑ",
                                        187,
                                        96,
                                        "ＭＳ Ｐゴシック",
                                        9,
                                        {{I::Static, IDC_STATIC, 10, 10, 100, 10, "左画像"},
                                         {I::DefPushButton, IDOK, 130, 58, 50, 14, "OK", WS_TABSTOP},
                                         {I::PushButton, IDCANCEL, 130, 75, 50, 14, "ｷｬﾝｾﾙ", WS_TABSTOP}}});
    AfxRegisterDialogTemplate(
        IDD_PAGE, {"一般", 200, 120, "ＭＳ Ｐゴシック", 9, {{I::Static, IDC_STATIC, 10, 10, 100, 10, "右画像"}}});
}

// The window beneath: stripes of strong colours, which no dialog shows.
class StripedWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor colours[] = {QColor(200, 30, 30), QColor(30, 160, 40), QColor(40, 60, 210)};
        for (int x = 0, i = 0; x < width(); x += 37, ++i)
            painter.fillRect(x, 0, 37, height(), colours[i % 3]);
    }
};

class MainWindow : public CWidgetWnd {
public:
    MainWindow() { AttachWidget(new StripedWidget); }
};

// What the X server shows of the window's inside (its frame and title are the window manager's).
QImage OnScreen(const QWidget& window)
{
    const QRect area = window.geometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

qsizetype DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_keycode_t KeycodeOf(xcb_connection_t* c, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    xcb_keycode_t code = 0;
    if (mapping) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int i = 0; i < count * mapping->keysyms_per_keycode && code == 0; ++i)
            if (syms[i] == keysym)
                code = static_cast<xcb_keycode_t>(setup->min_keycode + i / mapping->keysyms_per_keycode);
    }
    std::free(mapping);
    return code;
}

// Enter pressed and released on the dialog's window, sent through the server.
void PressEnter(QWidget& dialog)
{
    xcb_connection_t* c = Connection();
    const xcb_keycode_t enter = KeycodeOf(c, 0xff0d); // XK_Return
    ASSERT_NE(enter, 0);
    for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        xcb_key_press_event_t key = {};
        key.response_type = type;
        key.detail = enter;
        key.root = Root(c);
        key.event = static_cast<xcb_window_t>(dialog.winId());
        key.same_screen = 1;
        xcb_send_event(c, 0, key.event,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&key));
    }
    xcb_flush(c);
}

class DialogLeavesScreenTest : public IsolatedTest {
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        AfxInstallUserInterface(); // the program's own: real message boxes among the rest
        SetWaitCursorHandler({});
        RegisterTemplates();
        QWidget* widget = m_main.GetWidget();
        widget->setGeometry(40, 60, 900, 640);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        // Drawn on the screen as it renders itself.
        const QImage rendered = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(QTest::qWaitFor([&] { return OnScreen(*widget) == rendered; }, 5000));
        m_before = rendered;
    }

    void TearDown() override
    {
        m_giveUp.stop();
        IsolatedTest::TearDown();
    }

    // Plays the user once the modal dialog shows over the window: `prepare` (typing, say) gets
    // the dialog once the server shows it there, then Enter confirms it.
    void ConfirmWhenShown(std::function<void(QWidget& dialog)> prepare = {})
    {
        m_shown = false;
        // A dialog the play did not close is closed, so that the test ends.
        m_giveUp.setSingleShot(true);
        m_giveUp.callOnTimeout([] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->close();
            }
        });
        m_giveUp.start(15000);
        QTimer::singleShot(0, [this, prepare] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !QTest::qWaitForWindowActive(dialog)) {
                ADD_FAILURE() << "no modal dialog shows";
                return;
            }
            QWidget* window = m_main.GetWidget();
            if (!QTest::qWaitFor([&] { return OnScreen(*window) != m_before; }, 5000)) {
                ADD_FAILURE() << "the dialog never shows over the window";
                return;
            }
            if (prepare)
                prepare(*dialog);
            m_shown = true;
            PressEnter(*dialog);
        });
    }

    // Right after the dialog returned: the screen shows the window as before it opened.
    ::testing::AssertionResult WindowShowsAgain() const
    {
        if (!m_shown)
            return ::testing::AssertionFailure() << "the dialog was not shown";
        const qsizetype different = DifferentPixels(OnScreen(*m_main.GetWidget()), m_before);
        if (different != 0)
            return ::testing::AssertionFailure() << different << " pixels of the window still show something else";
        return ::testing::AssertionSuccess();
    }

    MainWindow m_main;
    QTimer m_giveUp;
    QImage m_before;
    bool m_shown = false;
};

TEST_F(DialogLeavesScreenTest, ADialogFromATemplate)
{
    CDialog dialog(IDD_ASK, &m_main);
    ConfirmWhenShown();
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(WindowShowsAgain());
}

// The name is typed until the completion list shows under it: the list closes after the dialog.
TEST_F(DialogLeavesScreenTest, AFileDialogWhileItsCompletionListShows)
{
    const std::string path = WriteFile("pair-of-pictures.psq", "-");
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "作業状態(*.psq)|*.psq||",
                       &m_main);
    ConfirmWhenShown([&](QWidget& shown) {
        auto* name = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        ASSERT_TRUE(UserType(name, QString::fromStdString(path.substr(0, path.size() - 4))));
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000))
            << "no completion list shows";
        for (const char c : path.substr(path.size() - 4))
            QTest::keyClick(shown.windowHandle(), c);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), path);
    EXPECT_TRUE(WindowShowsAgain());
}

TEST_F(DialogLeavesScreenTest, APropertySheet)
{
    CPropertyPage page(IDD_PAGE);
    CPropertySheet sheet("設定", &m_main);
    sheet.AddPage(&page);
    ConfirmWhenShown();
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(WindowShowsAgain());
}

TEST_F(DialogLeavesScreenTest, AMessageBox)
{
    ConfirmWhenShown();
    EXPECT_EQ(AfxMessageBox("ﾌｧｲﾙが選択されていません"), IDOK);
    EXPECT_TRUE(WindowShowsAgain());
}

// A window manager started beside the program has taken over the screen once it names itself on
// the root window.
bool WindowManagerNamed()
{
    xcb_connection_t* c = Connection();
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name),
                                                          nullptr);
    if (!atom)
        return false;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        c, xcb_get_property(c, 0, Root(c), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool named = property && xcb_get_property_value_length(property) > 0;
    std::free(property);
    std::free(atom);
    return named;
}

// The window manager names itself before it is ready to take windows: one shown in between is
// never mapped. A window is shown until the manager puts it on the screen.
bool WindowManagerReady()
{
    if (!QTest::qWaitFor(WindowManagerNamed, 10000))
        return false;
    QWidget probe;
    probe.resize(100, 100);
    for (int attempt = 0; attempt < 20; ++attempt) {
        probe.show();
        if (QTest::qWaitForWindowExposed(&probe, 500))
            return true;
        probe.hide();
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        std::printf("not on an X server\n");
        return 77;
    }
    if (!qEnvironmentVariableIsEmpty("OSTREL_TEST_WINDOW_MANAGER") && !WindowManagerReady()) {
        std::printf("the window manager did not start\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
