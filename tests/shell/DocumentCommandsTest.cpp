// The document's commands through the main frame's routing: enabling and check rules, opening
// two images through the dialog, a new work state, the work-state file from the command line,
// the settings sheet and the export dialogs.
#include "ShellTestSupport.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <fstream>

#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/CPropertySheet.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/MessageMap.h"
#include "platform/afxgui/Resources.h"
#include "resources/Resource.h"
#include "shell/CDlgOpen.h"
#include "shell/CDlgTrim.h"
#include "shell/CFileDialogEx.h"
#include "shell/CSysProSeet.h"

namespace {

// Snapshot of what a command's update rule left in the CCmdUI: whether the item is enabled and
// which check mark it set.
struct State {
    BOOL enabled;
    int check; // -1: the rule sets no mark
};

// Fixture shared by the command tests; Query and Command go through the main frame's routing, so
// each test exercises the update rules and the handlers together, as menus and accelerators reach
// them.
class DocumentCommandsTest : public ShellTest {
protected:
    // What the update rule of the command does when the frame asks.
    State Query(UINT id)
    {
        // A fresh CCmdUI per query, so a mark set by an earlier query cannot leak into this one.
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(Frame(), TRUE);
        // check keeps whatever the rule wrote; a rule that sets no mark leaves the CCmdUI's own
        // initial value.
        return {ui.m_bEnabled, ui.m_nCheck};
    }
    // Runs a command as a menu item does: its rule first, then its handler if enabled.
    void Command(UINT id) { Frame()->OnCommand(MAKEWPARAM(id, 0), 0); }

    // Writes a BGR picture filled with (shade, shade/2, 255 - shade) plus one black pixel per row
    // at column y % width, so the image is not uniform. Shade 60 gives (60, 30, 195); shade 160
    // gives (160, 80, 95), the colour read back from the composite in the portrait test.
    std::string WriteImage(const std::string& name, int width, int height, int shade)
    {
        cv::Mat image(height, width, CV_8UC3, cv::Scalar(shade, shade / 2, 255 - shade));
        for (int y = 0; y < height; ++y)
            image.at<cv::Vec3b>(y, y % width) = cv::Vec3b(0, 0, 0);
        const std::string path = PathOf(name);
        // cv::imwrite chooses the encoder from the file extension, so names ending in .png produce
        // PNG files.
        cv::imwrite(path, image);
        return path;
    }
    // Answers the open-images dialog: types the paths and presses OK.
    void AnswerOpenDialog(const std::string& file1, const std::string& file2)
    {
        // The runner replaces the dialog's modal loop. It captures the paths by value because it
        // runs later, when a command opens the dialog, after this helper has returned.
        CDialog::SetModalRunner([=](CDialog& dialog) {
            dialog.GetDlgItem(IDC_FILE1)->SetWindowText(file1.c_str());
            dialog.GetDlgItem(IDC_FILE2)->SetWindowText(file2.c_str());
            dialog.OnOK();
        });
    }
    // Two 40 by 30 images of different shades, so the two halves of the composite can be told
    // apart; the paths are kept in m_left and m_right for later comparisons.
    void OpenTwoImages()
    {
        m_left = WriteImage("left.png", 40, 30, 60);
        m_right = WriteImage("right.png", 40, 30, 160);
        AnswerOpenDialog(m_left, m_right);
        Command(ID_OPEN_IMAGES);
        // Clearing the runner stops later dialogs from being answered with these same paths.
        CDialog::SetModalRunner({});
    }

    // Types into an edit as a user does: the edit takes the focus, its text is selected and
    // deleted, and the text is typed key by key.
    static void TypeInto(CWidgetWnd* control, const char* text)
    {
        // Both a missing control and a control that is not a line edit give null here, and the
        // assertion ends only this helper, not the test.
        auto* edit = control ? qobject_cast<QLineEdit*>(control->GetWidget()) : nullptr;
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }

    // Paths written by OpenTwoImages; the tests compare them with the document's source paths and
    // with the dialog's fields.
    std::string m_left;
    std::string m_right;
};

TEST_F(DocumentCommandsTest, WithoutCompositeOnlyTheCommandsThatNeedNoneAreEnabled)
{
    ASSERT_TRUE(Start());
    // A freshly started application has no composite. Every command in the disabled list depends
    // on one.
    ASSERT_EQ(Doc()->m_composite, nullptr);
    const UINT disabled[] = {
        ID_TEST_FILL,         ID_TRIM_IMAGE1,    ID_TRIM_IMAGE2,          ID_DETAILED_FILL, ID_SAVE_LEFT_HISTOGRAM,
        ID_APPLY_SIZE_ADJUST, ID_SAVE_COMPOSITE, ID_SAVE_RIGHT_HISTOGRAM, ID_MOVE_UP,       ID_MOVE_DOWN,
        ID_MOVE_LEFT,         ID_MOVE_RIGHT};
    // Streaming the id into each expectation names the failing command in the test output.
    for (UINT id : disabled)
        EXPECT_FALSE(Query(id).enabled) << id;
    const UINT enabled[] = {ID_CLEAR_RESULT,    ID_ADD_BORDER,         ID_DELETE_BORDER, ID_MODIFY_BORDER,
                            ID_SIZE_ADJUST_TOP, ID_SIZE_ADJUST_BOTTOM, ID_SHOW_TEACHING, ID_OPEN_IMAGES,
                            ID_SYSTEM_SETTINGS, ID_HOME_PAGE};
    for (UINT id : enabled)
        EXPECT_TRUE(Query(id).enabled) << id;
}

// Every case sits on a bound or one step inside it. The expected bounds are moveY -m (up), moveY
// +m (down), moveX 0 (left) and moveX 2m (right). The last case, {1, 1 - m}, is one step inside
// both lower bounds, so all four moves are enabled.
TEST_F(DocumentCommandsTest, MovesStayInsideTheMarginAndTeachModesCheckTheirItem)
{
    ASSERT_TRUE(Start());
    OpenTwoImages();
    CPastiqDoc* doc = Doc();
    ASSERT_NE(doc->m_composite, nullptr);
    // The bounds scale with the document's margin, so the cases do not depend on the image sizes.
    const int m = doc->m_margin;
    struct Case {
        int moveX, moveY;
        BOOL up, down, left, right;
    };
    const Case cases[] = {
        {0, 0, TRUE, TRUE, FALSE, TRUE},
        {0, -m, FALSE, TRUE, FALSE, TRUE},
        {2 * m, m, TRUE, FALSE, TRUE, FALSE},
        {1, 1 - m, TRUE, TRUE, TRUE, TRUE},
    };
    for (const Case& c : cases) {
        doc->m_moveX = c.moveX;
        doc->m_moveY = c.moveY;
        EXPECT_EQ(Query(ID_MOVE_UP).enabled, c.up) << c.moveX << "," << c.moveY;
        EXPECT_EQ(Query(ID_MOVE_DOWN).enabled, c.down) << c.moveX << "," << c.moveY;
        EXPECT_EQ(Query(ID_MOVE_LEFT).enabled, c.left) << c.moveX << "," << c.moveY;
        EXPECT_EQ(Query(ID_MOVE_RIGHT).enabled, c.right) << c.moveX << "," << c.moveY;
    }

    struct Mode {
        UINT id;
        int mode;
    };
    const Mode modes[] = {{ID_ADD_BORDER, TEACH_ADD},
                          {ID_DELETE_BORDER, TEACH_DELETE},
                          {ID_MODIFY_BORDER, TEACH_MODIFY},
                          {ID_SIZE_ADJUST_TOP, TEACH_SIZE_TOP},
                          {ID_SIZE_ADJUST_BOTTOM, TEACH_SIZE_BOTTOM}};
    // m_showTeaching is cleared before each mode, so the check that follows shows the mode command
    // switching teaching display on by itself.
    for (const Mode& chosen : modes) {
        doc->m_showTeaching = 0;
        Command(chosen.id);
        EXPECT_EQ(doc->m_teachMode, chosen.mode);
        EXPECT_EQ(doc->m_showTeaching, 1);
        // Exactly one of the five mode items carries a check: the one just chosen. All five stay
        // enabled.
        for (const Mode& other : modes) {
            const State s = Query(other.id);
            EXPECT_TRUE(s.enabled);
            EXPECT_EQ(s.check, other.id == chosen.id ? 1 : 0) << chosen.id << " " << other.id;
        }
    }
    // Show-teaching toggles. The first command turns off what the mode command turned on, and the
    // second turns it back on.
    Command(ID_SHOW_TEACHING);
    EXPECT_EQ(doc->m_showTeaching, 0);
    EXPECT_EQ(Query(ID_SHOW_TEACHING).check, 0);
    Command(ID_SHOW_TEACHING);
    EXPECT_EQ(Query(ID_SHOW_TEACHING).check, 1);
}

TEST_F(DocumentCommandsTest, ArrowKeysMoveImageTwoByOnePixel)
{
    ASSERT_TRUE(Start());
    OpenTwoImages();
    CPastiqDoc* doc = Doc();
    // Starting at moveX 2 keeps the left move enabled; at 0 its rule would disable it.
    doc->m_moveX = 2;
    EXPECT_TRUE(Frame()->TranslateAccelerator(VK_LEFT, FVIRTKEY));
    EXPECT_EQ(doc->m_moveX, 1);
    EXPECT_TRUE(Frame()->TranslateAccelerator(VK_RIGHT, FVIRTKEY));
    EXPECT_EQ(doc->m_moveX, 2);
    // Down increases moveY. It starts at 0 because opening images resets the placement.
    EXPECT_TRUE(Frame()->TranslateAccelerator(VK_DOWN, FVIRTKEY));
    EXPECT_EQ(doc->m_moveY, 1);
    EXPECT_TRUE(Frame()->TranslateAccelerator(VK_UP, FVIRTKEY));
    EXPECT_EQ(doc->m_moveY, 0);
}

// With moveX 199 and TRIM2 0, the first kept column is o = 100 + 199 + 0 = 299, the canvas's last
// column. One more step would push image 2 off the canvas, although the margin would still allow
// it.
TEST_F(DocumentCommandsTest, ImageTwoIsMovedRightOnlyWhileItStaysOnTheCanvas)
{
    // A portrait pair: the canvas is 300 columns wide but the margin is 400, so the margin alone
    // would let image 2's first kept column o = 100 + MOVEX + TRIM2 run to 900.
    ASSERT_TRUE(Start());
    AnswerOpenDialog(WriteImage("left.png", 100, 400, 60), WriteImage("right.png", 90, 400, 160));
    Command(ID_OPEN_IMAGES);
    CDialog::SetModalRunner({});
    CPastiqDoc* doc = Doc();
    ASSERT_NE(doc->m_composite, nullptr);
    ASSERT_EQ(doc->m_composite->width, 300);
    ASSERT_EQ(doc->m_margin, 400);

    // The 1000-step cap keeps a rule that never disables from looping forever.
    for (int i = 0; i < 1000 && Query(ID_MOVE_RIGHT).enabled; i++)
        ASSERT_TRUE(Frame()->TranslateAccelerator(VK_RIGHT, FVIRTKEY));
    EXPECT_EQ(doc->m_moveX, 199) << "o = 299, the canvas's last column";
    // The composite has 4 bytes per pixel, so column 299 starts at byte 299 * 4 of row margin + 1.
    const auto* lastColumn = reinterpret_cast<const unsigned char*>(doc->m_composite->imageData) +
                             (doc->m_margin + 1) * doc->m_composite->widthStep + 299 * 4;
    // 160, 80, 95 is WriteImage's fill colour for shade 160. Row 1's black pixel lies in column 1,
    // so kept column 0 shows the plain fill.
    EXPECT_EQ(std::vector<int>(lastColumn, lastColumn + 3), (std::vector<int>{160, 80, 95}))
        << "image 2's first column";
    // The view's move does nothing either, when the command is sent past the rule.
    doc->SendViewCommand(VC_MOVE_RIGHT);
    EXPECT_EQ(doc->m_moveX, 199);
    // At the right edge only the right move stops; moving back left stays possible.
    EXPECT_TRUE(Query(ID_MOVE_LEFT).enabled);

    // TRIM2 counts: the rule looks at the column after the trimmed ones.
    struct Case {
        int moveX, trim2;
        BOOL right;
    };
    // Right stays enabled while o = 100 + moveX + trim2 is below 299. With trim2 0, 198 gives 298
    // (enabled) and 199 gives 299 (disabled). With trim2 5, the same edge falls at 193 and 194.
    for (const Case& c : {Case{198, 0, TRUE}, Case{199, 0, FALSE}, Case{193, 5, TRUE}, Case{194, 5, FALSE}}) {
        doc->m_moveX = c.moveX;
        doc->m_trim2 = c.trim2;
        EXPECT_EQ(Query(ID_MOVE_RIGHT).enabled, c.right) << c.moveX << " " << c.trim2;
    }
}

TEST_F(DocumentCommandsTest, CommandsThatChangeTheCompositeWaitForARunningFill)
{
    ASSERT_TRUE(Start());
    OpenTwoImages();
    CPastiqDoc* doc = Doc();
    doc->m_moveX = 1;
    CWinThread running;
    // While m_gapFillThread is set, every command that writes or reads the composite, and every
    // open, should be disabled.
    doc->m_gapFillThread = &running;
    // The exports too: they read the pixels the worker writes.
    const UINT held[] = {ID_MOVE_UP,           ID_MOVE_DOWN,      ID_MOVE_LEFT,           ID_MOVE_RIGHT,
                         ID_TRIM_IMAGE1,       ID_TRIM_IMAGE2,    ID_TEST_FILL,           ID_DETAILED_FILL,
                         ID_APPLY_SIZE_ADJUST, ID_CLEAR_RESULT,   ID_OPEN_IMAGES,         ID_FILE_NEW,
                         ID_FILE_OPEN,         ID_SAVE_COMPOSITE, ID_SAVE_LEFT_HISTOGRAM, ID_SAVE_RIGHT_HISTOGRAM};
    for (UINT id : held)
        EXPECT_FALSE(Query(id).enabled) << id;
    int asked = 0;
    // Counts how often a file dialog is opened. The exports must refuse before asking for a path,
    // not merely fail to write.
    CFileDialog::SetAnswerer([&](CFileDialog&) {
        ++asked;
        return CFileDialog::Answer{TRUE, 2, CString(PathOf("during.png"))};
    });
    for (UINT id : {ID_SAVE_COMPOSITE, ID_SAVE_LEFT_HISTOGRAM, ID_SAVE_RIGHT_HISTOGRAM})
        Command(id);
    EXPECT_EQ(asked, 0) << "no export dialog while the fill runs";
    EXPECT_FALSE(std::filesystem::exists(PathOf("during.png")));
    // A recent file does not open meanwhile.
    const std::string work = PathOf("recent.psq");
    // A real work-state file goes onto the recent list. The path name is then cleared, so a
    // successful open from the list would show up as a changed path.
    ASSERT_TRUE(doc->DoSave(work.c_str()));
    m_app->AddToRecentFileList(work.c_str());
    doc->SetPathName("");
    Command(ID_FILE_MRU_FILE1);
    EXPECT_EQ(doc->GetPathName(), "");
    // Settings do not touch the composite, so the settings command stays enabled during the fill.
    EXPECT_TRUE(Query(ID_SYSTEM_SETTINGS).enabled);
    // Cleared before `running` leaves scope, so the document never keeps a pointer to a destroyed
    // thread object.
    doc->m_gapFillThread = nullptr;
    for (UINT id : {ID_MOVE_LEFT, ID_SAVE_COMPOSITE, ID_SAVE_LEFT_HISTOGRAM, ID_SAVE_RIGHT_HISTOGRAM})
        EXPECT_TRUE(Query(id).enabled) << id;
    // Once the fill has ended, the same recent entry opens and sets the document's path.
    Command(ID_FILE_MRU_FILE1);
    EXPECT_EQ(doc->GetPathName(), work);
}

TEST_F(DocumentCommandsTest, OpenImagesTakesTheDialogsPathsAndStartsAFreshPlacement)
{
    ASSERT_TRUE(Start());
    OpenTwoImages();
    CPastiqDoc* doc = Doc();
    EXPECT_EQ(doc->m_source1.m_file, m_left);
    EXPECT_EQ(doc->m_source2.m_file, m_right);
    EXPECT_NE(doc->m_source1.m_working, nullptr);
    EXPECT_NE(doc->m_source2.m_working, nullptr);
    // Loading two readable images shows no message.
    EXPECT_TRUE(messages.empty());
    // The document's path stays: opening images is no open of a work-state file.
    EXPECT_EQ(Frame()->GetWindowText(), "新規ﾌｧｲﾙ - Ostrel合成");

    // A new work state keeps paths and placement, releases the working images.
    doc->m_moveX = 3;
    doc->m_trim1 = 2;
    Command(ID_FILE_NEW);
    EXPECT_EQ(doc->m_source1.m_file, m_left);
    EXPECT_EQ(doc->m_moveX, 3);
    EXPECT_EQ(doc->m_trim1, 2);
    EXPECT_EQ(doc->m_source1.m_working, nullptr);
    EXPECT_EQ(doc->m_source2.m_working, nullptr);

    // The dialog shows the kept paths; cancelling it changes nothing.
    CString shown1, shown2;
    // The dialog's fields come from the document's stored paths, which ID_FILE_NEW kept.
    CDialog::SetModalRunner([&](CDialog& dialog) {
        shown1 = dialog.GetDlgItem(IDC_FILE1)->GetWindowText();
        shown2 = dialog.GetDlgItem(IDC_FILE2)->GetWindowText();
        dialog.OnCancel();
    });
    Command(ID_OPEN_IMAGES);
    EXPECT_EQ(shown1, m_left);
    EXPECT_EQ(shown2, m_right);
    // A cancelled dialog leaves the placement as it was. Only an accepted open resets it.
    EXPECT_EQ(doc->m_moveX, 3);

    // Opening again resets the placement.
    AnswerOpenDialog(m_left, m_right);
    Command(ID_OPEN_IMAGES);
    EXPECT_EQ(doc->m_moveX, 0);
    EXPECT_EQ(doc->m_trim1, 0);
    EXPECT_NE(doc->m_source2.m_working, nullptr);
}

TEST_F(DocumentCommandsTest, TrimAsksForColumnsFromZeroToTwenty)
{
    ASSERT_TRUE(Start());
    OpenTwoImages();
    CString shown;
    // Inside the runner, a refused OnOK returns with the dialog still open, so the second value is
    // entered into the same dialog.
    CDialog::SetModalRunner([&](CDialog& dialog) {
        EXPECT_EQ(dialog.GetWindowText(), "ﾄﾘﾑ");
        shown = dialog.GetDlgItem(IDC_TRIM)->GetWindowText();
        dialog.GetDlgItem(IDC_TRIM)->SetWindowText("21");
        dialog.OnOK(); // refused: the dialog stays
        dialog.GetDlgItem(IDC_TRIM)->SetWindowText("5");
        dialog.OnOK();
    });
    Doc()->m_trim1 = 2;
    Command(ID_TRIM_IMAGE1);
    // The field is prefilled with the current trim of image 1.
    EXPECT_EQ(shown, "2");
    EXPECT_EQ(Doc()->m_trim1, 5);
    // Only one message appears: 21 is refused for its range, and 5 is accepted silently.
    EXPECT_EQ(messages, std::vector<std::string>{"0 から 20 までの整数を入力してください。"});

    // Cancelling leaves image 2's trim at the 0 that opening images set.
    CDialog::SetModalRunner([](CDialog& dialog) { dialog.OnCancel(); });
    Command(ID_TRIM_IMAGE2);
    EXPECT_EQ(Doc()->m_trim2, 0);
}

TEST_F(DocumentCommandsTest, TrimRefusesMinusOneAndAnEmptyFieldAndCancelAfterTypingKeepsTheTrim)
{
    ASSERT_TRUE(Start());
    OpenTwoImages();
    Doc()->m_trim1 = 4;
    struct Entry {
        const char* typed;
        int button;
        const char* message; // null: accepted
    };
    // The refused entries leave the dialog open: the last entry is still taken.
    const Entry refused[] = {{"-1", IDOK, "0 から 20 までの整数を入力してください。"},
                             {"", IDOK, "整数を入力してください。"},
                             {"7", IDOK, nullptr}};
    const Entry cancelled[] = {{"9", IDCANCEL, nullptr}};
    struct Run {
        const Entry* entries;
        size_t count;
        int trim;
    };
    // Runs share the document. The cancelled run expects 7 because the first run stored it; the 9
    // typed before Cancel is dropped. Swapping the runs would change the expected value.
    for (const Run run : {Run{refused, 3, 7}, Run{cancelled, 1, 7}}) {
        std::vector<std::string> expected;
        // The runner takes `run` and `expected` by reference. Both outlive the Command call in
        // this same iteration.
        CDialog::SetModalRunner([&](CDialog& dialog) {
            for (size_t i = 0; i < run.count; i++) {
                const Entry& e = run.entries[i];
                // Typing and real mouse clicks go through the widgets' own event handling, unlike
                // SetWindowText and OnOK in the other trim test.
                TypeInto(dialog.GetDlgItem(IDC_TRIM), e.typed);
                if (e.message)
                    expected.emplace_back(e.message);
                CWidgetWnd* button = dialog.GetDlgItem(e.button);
                ASSERT_NE(button, nullptr) << e.button;
                QTest::mouseClick(button->GetWidget(), Qt::LeftButton);
            }
        });
        // Messages are cleared per run, so each run compares only its own output.
        messages.clear();
        Command(ID_TRIM_IMAGE1);
        EXPECT_EQ(messages, expected);
        EXPECT_EQ(Doc()->m_trim1, run.trim);
    }
}

TEST_F(DocumentCommandsTest, LeftKeyAtMoveXZeroLeavesImageTwoWhereItIs)
{
    ASSERT_TRUE(Start());
    OpenTwoImages();
    CPastiqDoc* doc = Doc();
    ASSERT_EQ(doc->m_moveX, 0);
    // Byte copy of the composite before the key press, to show that the blocked move does not
    // redraw image 2 either.
    const std::vector<char> before(doc->m_composite->imageData,
                                   doc->m_composite->imageData + doc->m_composite->imageSize);
    // The key is sent to the focused view, so it travels the full path from the widget through the
    // accelerators to the command rule.
    QWidget* view = Frame()->GetActiveView()->GetWidget();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(doc->m_moveX, 0) << "the rule of the move disables it at MOVEX 0";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), doc->m_composite->imageData));
    // The right key shows that the left key was stopped by the rule, not lost on its way.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(doc->m_moveX, 1) << "the key reaches the command";
}

TEST_F(DocumentCommandsTest, ClearingTheResultDisablesThePostFilterBar)
{
    ASSERT_TRUE(Start());
    OpenTwoImages();
    // The bar is enabled first, so the assertion after clearing shows ID_CLEAR_RESULT disabling
    // it.
    Frame()->EnableDialogBar(TRUE);
    ASSERT_TRUE(Frame()->m_dialogBar.IsWindowEnabled());
    Command(ID_CLEAR_RESULT);
    EXPECT_FALSE(Frame()->m_dialogBar.IsWindowEnabled());
}

TEST_F(DocumentCommandsTest, OpenImagesNamesTheImageThatCannotBeLoaded)
{
    ASSERT_TRUE(Start());
    const std::string left = WriteImage("left.png", 40, 30, 60);
    const std::string missing = PathOf("missing.png");
    AnswerOpenDialog(left, missing);
    Command(ID_OPEN_IMAGES);
    // The second path is missing, so the message names image 2 and quotes its full path.
    EXPECT_EQ(messages, std::vector<std::string>{"画像ﾌｧｲﾙ2が開けません：" + missing});
    // Image 1 is readable, yet nothing is loaded when its partner fails.
    EXPECT_EQ(Doc()->m_source1.m_working, nullptr) << "image 1 is not opened alone";
}

TEST_F(DocumentCommandsTest, OpenDialogRefusesAnEmptyPath)
{
    ASSERT_TRUE(Start());
    // -2 remains if the runner never ran. 1 shows that the refused OnOK had already copied the
    // fields into m_file1.
    int okResult = -2;
    CDialog::SetModalRunner([&](CDialog& dialog) {
        // Two spaces count as a path; only the truly empty second field is refused.
        dialog.GetDlgItem(IDC_FILE1)->SetWindowText("  ");
        dialog.GetDlgItem(IDC_FILE2)->SetWindowText("");
        dialog.OnOK(); // stays open
        okResult = static_cast<CDlgOpen&>(dialog).m_file1 == "  " ? 1 : 0;
        dialog.GetDlgItem(IDC_FILE2)->SetWindowText("x.png");
        dialog.OnOK(); // blanks count as a path
    });
    CDlgOpen dialog(nullptr, Doc());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(okResult, 1);
    EXPECT_EQ(messages, std::vector<std::string>{"ﾌｧｲﾙが選択されていません"});
    EXPECT_EQ(dialog.m_file1, "  ");
    EXPECT_EQ(dialog.m_file2, "x.png");
}

TEST_F(DocumentCommandsTest, ChoosingAFileShowsBothStoredPathsAgain)
{
    ASSERT_TRUE(Start());
    const std::string chosen = WriteImage("chosen.png", 8, 8, 10);
    // Choosing image 2 opens an open-file dialog with its own title and filter index 3.
    CFileDialog::SetAnswerer([&](CFileDialog& dialog) {
        EXPECT_STREQ(dialog.m_ofn.lpstrTitle, "画像ﾌｧｲﾙ2を選択");
        EXPECT_EQ(dialog.m_ofn.nFilterIndex, 3u);
        EXPECT_TRUE(dialog.IsOpenDialog());
        return CFileDialog::Answer{TRUE, 0, CString(chosen)};
    });
    CString edit1, edit2;
    CDialog::SetModalRunner([&](CDialog& dialog) {
        // Text typed into field 1 but never accepted is replaced when the dialog refills both
        // fields from its stored paths after the choice.
        dialog.GetDlgItem(IDC_FILE1)->SetWindowText("typed but not taken");
        dialog.OnCmdMsg(IDC_SELECT_FILE2, BN_CLICKED, nullptr);
        edit1 = dialog.GetDlgItem(IDC_FILE1)->GetWindowText();
        edit2 = dialog.GetDlgItem(IDC_FILE2)->GetWindowText();
        dialog.OnCancel();
    });
    CDlgOpen dialog(nullptr, Doc());
    // Set before DoModal, so the dialog shows this stored value in field 1.
    dialog.m_file1 = "kept.png";
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(edit1, "kept.png");
    EXPECT_EQ(edit2, chosen);
    // The chosen file is stored at once, even though the dialog is then cancelled.
    EXPECT_EQ(dialog.m_file2, chosen);
}

TEST_F(DocumentCommandsTest, WorkStateFileSavedAndOpenedFromTheCommandLine)
{
    ASSERT_TRUE(Start());
    OpenTwoImages();
    Doc()->m_moveX = 4;
    const std::string work = PathOf("work.psq");
    ASSERT_TRUE(Doc()->DoSave(work.c_str()));
    // Ends the first application, so the second Start loads the state only from the file named on
    // the command line.
    m_app.reset();

    ASSERT_TRUE(Start({CString(work)}));
    // The title takes the file name of the work state, not its full path.
    EXPECT_EQ(Frame()->GetWindowText(), "work.psq - Ostrel合成");
    EXPECT_EQ(Doc()->m_moveX, 4);
    EXPECT_EQ(Doc()->m_source1.m_file, m_left);
    // Opening the work state also reloads the images themselves, not only their paths.
    EXPECT_NE(Doc()->m_source2.m_working, nullptr);
}

TEST_F(DocumentCommandsTest, SettingsSheetChecksItsFieldsInOrderAndWritesOnOk)
{
    // Profile values written before Start; the sheet should show them when it opens.
    WriteProfileInt("Settings", "sys_haba", 9);
    WriteProfileInt("Settings", "sys_load", 7);
    ASSERT_TRUE(Start());
    struct Entry {
        const char* step;
        const char* gosa;
        const char* haba;
        const char* message; // null: accepted
    };
    // Each refused row has more than one bad field. The messages show the checking order: step (1
    // to 999) first, then gosa (0 to 200), then haba (1 to 100). A non-number gets the integer
    // message. The last row, at every upper bound, is accepted.
    const Entry entries[] = {
        {"0", "500", "9", "1 から 999 までの整数を入力してください。"},
        {"abc", "0", "9", "整数を入力してください。"},
        {"1", "201", "0", "0 から 200 までの整数を入力してください。"},
        {"999", "-1", "9", "0 から 200 までの整数を入力してください。"},
        {"1", "0", "101", "1 から 100 までの整数を入力してください。"},
        {"1000", "0", "9", "1 から 999 までの整数を入力してください。"},
        {"999", "200", "100", nullptr},
    };
    std::vector<std::string> expected;
    int shownLoad = -2;
    CString shownHaba;
    CPropertySheet::SetModalRunner([&](CPropertySheet& sheet) {
        CPropertyPage* page = sheet.GetPage(0);
        shownLoad = static_cast<CDlgSysConfig*>(page)->m_sysLoad;
        shownHaba = page->GetDlgItem(IDC_SYS_HABA)->GetWindowText();
        EXPECT_TRUE(page->GetDlgItem(IDC_LOAD_SUSIE)->IsWindowEnabled());
        // The sheet opens large enough to show the whole page.
        EXPECT_GE(sheet.GetWidget()->sizeHint().height(), page->GetWidget()->height());
        for (const Entry& e : entries) {
            page->GetDlgItem(IDC_SYS_STEP)->SetWindowText(e.step);
            page->GetDlgItem(IDC_SYS_GOSA)->SetWindowText(e.gosa);
            page->GetDlgItem(IDC_SYS_HABA)->SetWindowText(e.haba);
            if (e.message)
                expected.emplace_back(e.message);
            // A refused OK leaves the sheet open, so the next row is entered into the same page.
            sheet.PressButton(PSBTN_OK);
        }
    });
    Command(ID_SYSTEM_SETTINGS);
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(shownHaba, "9");
    EXPECT_EQ(shownLoad, 7);
    // Only the accepted row is written; all three values are at the top of their ranges.
    EXPECT_EQ(GetProfileInt("Settings", "sys_step", 0), 999);
    EXPECT_EQ(GetProfileInt("Settings", "sys_gosa", -5), 200);
    EXPECT_EQ(GetProfileInt("Settings", "sys_haba", 0), 100);
    EXPECT_EQ(GetProfileInt("Settings", "sys_load", 0), -1); // no button selected
    // The document takes the new step as well as the profile.
    EXPECT_EQ(Doc()->m_sysStep, 999);
}

TEST_F(DocumentCommandsTest, SettingsSheetShowsTheProfilesStripWidthNotTheDocumentsCopy)
{
    WriteProfileInt("Settings", "sys_haba", 9);
    ASSERT_TRUE(Start());
    // The document's copy differs from the profile, so the shown value tells which source the
    // sheet reads.
    Doc()->m_sysHaba = 33; // as the match button leaves it: the profile keeps 9
    CString shown;
    CPropertySheet::SetModalRunner([&](CPropertySheet& sheet) {
        shown = sheet.GetPage(0)->GetDlgItem(IDC_SYS_HABA)->GetWindowText();
        sheet.PressButton(PSBTN_CANCEL);
    });
    Command(ID_SYSTEM_SETTINGS);
    EXPECT_EQ(shown, "9");
    CPropertySheet::SetModalRunner({});
}

TEST_F(DocumentCommandsTest, SettingsSheetShowsTheDefaultsOfProfileValuesOutsideItsRanges)
{
    // Each stored value lies outside its field's range; the smallest int checks the low end of
    // step.
    WriteProfileString("Settings", "sys_step", "-2147483648");
    WriteProfileString("Settings", "sys_haba", "101");
    WriteProfileString("Settings", "sys_gosa", "201");
    ASSERT_TRUE(Start());
    std::vector<std::string> shown;
    CPropertySheet::SetModalRunner([&](CPropertySheet& sheet) {
        for (int id : {IDC_SYS_STEP, IDC_SYS_HABA, IDC_SYS_GOSA})
            shown.push_back(sheet.GetPage(0)->GetDlgItem(id)->GetWindowText());
        sheet.PressButton(PSBTN_CANCEL);
    });
    Command(ID_SYSTEM_SETTINGS);
    // Step, haba and gosa fall back to 1, 5 and 0, in that order.
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "5", "0"}));
    CPropertySheet::SetModalRunner({});
}

TEST_F(DocumentCommandsTest, CancelledSettingsWriteNothing)
{
    ASSERT_TRUE(Start());
    CPropertySheet::SetModalRunner([](CPropertySheet& sheet) { sheet.PressButton(PSBTN_CANCEL); });
    Command(ID_SYSTEM_SETTINGS);
    // sys_step was never written, so reading it returns the -9 fallback.
    EXPECT_EQ(GetProfileInt("Settings", "sys_step", -9), -9);
    CPropertySheet::SetModalRunner({});
}

TEST_F(DocumentCommandsTest, SaveDialogsExtensionFollowsTheSelectedType)
{
    // The filter is a list of description and pattern strings, each NUL-terminated. Type n counts
    // the patterns from 1, so 3 gives png, and a type past the last pattern gives an empty string.
    const char filter[] = "JPEGﾌｧｲﾙ (*.jpg)\0*.jpg\0ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)\0*.bmp\0PNGﾌｧｲﾙ (*.png)\0*.png\0"
                          "TIFFﾌｧｲﾙ (*.tif)\0*.tif\0";
    const char* extensions[] = {"jpg", "bmp", "png", "tif"};
    for (DWORD n = 1; n <= 4; ++n)
        EXPECT_EQ(CFileDialogEx::ExtensionOfType(filter, n), extensions[n - 1]);
    EXPECT_EQ(CFileDialogEx::ExtensionOfType(filter, 5), "");

    ASSERT_TRUE(Start());
    OpenTwoImages();
    CFileDialog::SetAnswerer([&](CFileDialog& dialog) {
        EXPECT_STREQ(dialog.m_ofn.lpstrTitle, "保存ﾌｧｲﾙを選択");
        // Type 3 with a bare name, so the export should add .png itself.
        return CFileDialog::Answer{TRUE, 3, CString(PathOf("joined"))};
    });
    Command(ID_SAVE_COMPOSITE);
    EXPECT_TRUE(std::filesystem::exists(PathOf("joined.png")));
    // Type 0 for a histogram still gives a .csv file, whose first line is the section header
    // checked below.
    CFileDialog::SetAnswerer([&](CFileDialog&) { return CFileDialog::Answer{TRUE, 0, CString(PathOf("left"))}; });
    Command(ID_SAVE_LEFT_HISTOGRAM);
    std::ifstream csv(PathOf("left.csv"));
    std::string first;
    std::getline(csv, first);
    EXPECT_EQ(first, "[AVERAGE_L]");
}

TEST_F(DocumentCommandsTest, OpenExportAndWorkStateDialogsOpenWhereTheLastFileWasChosen)
{
    ASSERT_TRUE(Start());
    std::filesystem::create_directories(PathOf("photos"));
    std::filesystem::create_directories(PathOf("exports"));
    const std::string left = WriteImage("photos/left.png", 40, 30, 60);
    const std::string right = WriteImage("photos/right.png", 40, 30, 160);
    std::vector<std::string> shownIn;
    // The answerer captures the path and settings by value, because they are arguments of `answer`
    // that end when it returns, and captures shownIn by reference so the records outlive every
    // dialog.
    auto answer = [&](BOOL confirm, DWORD type, std::string path) {
        CFileDialog::SetAnswerer([&shownIn, confirm, type, path](CFileDialog& dialog) {
            shownIn.push_back(dialog.GetStartFolder());
            return CFileDialog::Answer{confirm, type, CString(path)};
        });
    };
    // Both images chosen through the open-images dialog's buttons.
    CDialog::SetModalRunner([&](CDialog& dialog) {
        answer(TRUE, 0, left);
        dialog.OnCmdMsg(IDC_SELECT_FILE1, BN_CLICKED, nullptr);
        answer(TRUE, 0, right);
        dialog.OnCmdMsg(IDC_SELECT_FILE2, BN_CLICKED, nullptr);
        dialog.OnOK();
    });
    Command(ID_OPEN_IMAGES);
    CDialog::SetModalRunner({});
    ASSERT_NE(Doc()->m_composite, nullptr);
    answer(TRUE, 3, PathOf("exports/joined"));
    Command(ID_SAVE_COMPOSITE);
    answer(FALSE, 0, "");
    Command(ID_FILE_OPEN);
    // Expected start folders: the current folder for the very first choice, then photos for image
    // 2 and for the export, then exports for the work-state open. Each dialog starts where the
    // previous file was chosen.
    EXPECT_EQ(shownIn, (std::vector<std::string>{std::filesystem::current_path().string(), PathOf("photos"),
                                                 PathOf("photos"), PathOf("exports")}));
}

TEST_F(DocumentCommandsTest, RealSaveDialogsExtensionFollowsATypeChangeBeforeConfirming)
{
    ASSERT_TRUE(Start());
    OpenTwoImages();
    // Without an answerer the real Qt file dialog opens, driven by the timer below.
    CFileDialog::SetAnswerer({});
    // No file has been chosen through a dialog yet, so it opens in the working folder; the user
    // types a bare name there.
    const QString working = QDir::currentPath();
    // A bare typed name then resolves inside the test folder. The old folder is restored at the
    // end.
    QDir::setCurrent(QString::fromStdString(PathOf("")));
    struct Case {
        const char* name;
        int downsBefore; // type changes, one key each, from the preset "JPEG" before typing
        int downsAfter;  // and after typing, before confirming
        const char* extension;
    };
    // From the preset JPEG, two downs reach PNG (jpg, bmp, png). The second case adds one more
    // down after typing, which should reach TIFF and change the extension of a name already typed.
    for (const Case c : {Case{"first", 2, 0, "png"}, Case{"second", 2, 1, "tif"}}) {
        SCOPED_TRACE(c.name);
        const std::string typed = PathOf(c.name);
        bool answered = false;
        QTimer user;
        // The timer fires every 20 ms until a modal file dialog is active. `answered` makes the
        // user act only once per dialog.
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || answered)
                return;
            answered = true;
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(types, nullptr);
            ASSERT_NE(name, nullptr);
            types->setFocus();
            for (int i = 0; i < c.downsBefore; i++)
                QTest::keyClick(types, Qt::Key_Down);
            name->setFocus();
            QTest::keyClicks(name, QString::fromUtf8(c.name));
            types->setFocus();
            for (int i = 0; i < c.downsAfter; i++)
                QTest::keyClick(types, Qt::Key_Down);
            // The dialog takes a name once it has read the folder the name lies in, as a user
            // sees its button come alive.
            QPushButton* save = dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save);
            QElapsedTimer waited;
            waited.start();
            // The Save button is polled for at most 5 seconds, processing events meanwhile. A
            // click before the folder is read would be ignored.
            while (!save->isEnabled() && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::mouseClick(save, Qt::LeftButton);
            // If the click did not close the dialog, rejecting it lets Command return, so the file
            // checks below run and report the failure.
            if (dialog->isVisible())
                dialog->reject(); // the name was not taken: the dialog ends all the same
        });
        user.start(20);
        Command(ID_SAVE_COMPOSITE);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(std::filesystem::exists(typed + "." + c.extension));
        // Only the expected extension may be written; a file with any of the other three would
        // mean the type change was not followed.
        for (const char* other : {"jpg", "bmp", "png", "tif"}) {
            if (std::string(other) != c.extension) {
                EXPECT_FALSE(std::filesystem::exists(typed + "." + other)) << other;
            }
        }
    }
    QDir::setCurrent(working);
}

} // namespace
