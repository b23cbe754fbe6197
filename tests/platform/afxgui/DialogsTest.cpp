// Dialogs: modal and modeless dialogs from templates, data exchange with the framework's messages
// in the order of the exchange, radio groups, slider notifications, property sheets and the file
// dialog's type change.
#include "AfxGuiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "common/UserInput.h"
#include "platform/afx/WaitCursor.h"
#include "platform/afxgui/CDataExchange.h"
#include "platform/afxgui/CDialog.h"
#include "platform/afxgui/CProgressCtrl.h"
#include "platform/afxgui/CPropertyPage.h"
#include "platform/afxgui/CPropertySheet.h"
#include "platform/afxgui/DialogTemplates.h"

namespace {

// Ids of the three registered templates, and of the controls that GetDlgItem looks up in them.
constexpr UINT IDD_TRIM = 331;
constexpr UINT IDD_SETTINGS = 332;
constexpr UINT IDD_WAIT = 333;
constexpr int IDC_TRIM = 1002;
constexpr int IDC_STEP = 1064;
constexpr int IDC_WIDTH = 1066;
constexpr int IDC_NOISE = 1067;
constexpr int IDC_LOADER = 1008;
constexpr int IDC_PROGRESS = 1001;
constexpr int IDC_SLIDER = 1006;

// A bordered edit with a tab stop, 40 by 14 in the template's units, placed at x 10 and the given
// y.
AfxDialogItem EditItem(int id, int y)
{
    return {AfxDialogItem::Edit, id, 10, y, 40, 14, "", WS_BORDER | WS_TABSTOP};
}

// Called from each test's SetUp, so every test finds these templates registered.
void RegisterTemplates()
{
    // The trim dialog: one edit, OK as the default button, and Cancel.
    AfxRegisterDialogTemplate(IDD_TRIM,
                              {"ﾄﾘﾑ",
                               187,
                               96,
                               "ＭＳ Ｐゴシック",
                               9,
                               {EditItem(IDC_TRIM, 36),
                                {AfxDialogItem::DefPushButton, IDOK, 130, 58, 50, 14, "OK", WS_TABSTOP},
                                {AfxDialogItem::PushButton, IDCANCEL, 130, 75, 50, 14, "ｷｬﾝｾﾙ", WS_TABSTOP}}});
    // WS_GROUP on the first radio button starts the group that DDX_Radio counts from, so
    // IDC_LOADER is index 0 and IDC_LOADER + 1 is index 1.
    AfxRegisterDialogTemplate(IDD_SETTINGS,
                              {"ｿﾌﾄｳｪｱ設定",
                               255,
                               235,
                               "ＭＳ Ｐゴシック",
                               9,
                               {EditItem(IDC_STEP, 7),
                                EditItem(IDC_WIDTH, 55),
                                EditItem(IDC_NOISE, 73),
                                {AfxDialogItem::RadioButton, IDC_LOADER, 14, 118, 106, 10, "標準", WS_GROUP},
                                {AfxDialogItem::RadioButton, IDC_LOADER + 1, 124, 118, 32, 10, "Susie"},
                                // Listed after the buttons it frames, so made after them.
                                {AfxDialogItem::GroupBox, IDC_STATIC, 7, 103, 167, 34, "ﾌﾟﾗｸﾞｲﾝ"}}});
    AfxRegisterDialogTemplate(
        IDD_WAIT, {"計算しています",
                   235,
                   106,
                   "ＭＳ Ｐゴシック",
                   9,
                   {{AfxDialogItem::PushButton, IDCANCEL, 179, 85, 50, 14, "中止", WS_DISABLED | WS_TABSTOP},
                    {AfxDialogItem::Progress, IDC_PROGRESS, 7, 71, 222, 10, "", WS_BORDER},
                    {AfxDialogItem::Slider, IDC_SLIDER, 7, 40, 101, 21, "", TBS_AUTOTICKS | TBS_TOP | WS_TABSTOP}},
                   WS_VISIBLE | DS_SYSMODAL | WS_MINIMIZEBOX});
}

class CTrimDlg : public CDialog {
public:
    CTrimDlg() : CDialog(IDD_TRIM) {}
    void DoDataExchange(CDataExchange* pDX) override
    {
        // On OK the typed number is stored before DDV checks it. An out-of-range value such as 21
        // stays in m_trim while the dialog stays open; text that is not a number leaves m_trim as
        // it was.
        DDX_Text(pDX, IDC_TRIM, m_trim);
        DDV_MinMaxInt(pDX, m_trim, 0, 20);
    }
    int m_trim = 0;
};

// A page with the settings page's exchange: the noise before the width although it stands lower.
class CSettingsPage : public CPropertyPage {
public:
    CSettingsPage() : CPropertyPage(IDD_SETTINGS) {}
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The checks run in call order and stop at the first failure. With both noise and width
        // wrong, only the noise is reported, and the width keeps its old value.
        DDX_Text(pDX, IDC_STEP, m_step);
        DDV_MinMaxInt(pDX, m_step, 1, 999);
        DDX_Text(pDX, IDC_NOISE, m_noise);
        DDV_MinMaxInt(pDX, m_noise, 0, 200);
        DDX_Text(pDX, IDC_WIDTH, m_width);
        DDV_MinMaxInt(pDX, m_width, 1, 100);
        // Gives the index of the checked button in the group, counted from IDC_LOADER, or -1 when
        // none is checked.
        DDX_Radio(pDX, IDC_LOADER, m_loader);
    }
    int m_step = 1;
    int m_noise = 0;
    int m_width = 5;
    int m_loader = -1;
};

// A modeless window whose cancel is a request that closes nothing.
class CWaitDlg : public CDialog {
public:
    CWaitDlg() : CDialog(IDD_WAIT) {}
    // The first exchange attaches m_progress to the template's progress control, so it can be used
    // right after Create.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_PROGRESS, m_progress); }
    // Counts the press instead of closing, so the window stays open and visible.
    void OnCancel() override { ++m_stopRequests; }
    void OnHScroll(UINT nSBCode, UINT, CScrollBar*) override
    {
        // Records each notification code together with the slider's position read at that moment.
        m_scrolls.push_back({nSBCode, static_cast<int>(GetDlgItem(IDC_SLIDER)->SendMessage(TBM_GETPOS))});
    }
    CProgressCtrl m_progress;
    int m_stopRequests = 0;
    std::vector<std::pair<UINT, int>> m_scrolls;
};

class DialogsTest : public AfxGuiTest {
protected:
    void SetUp() override
    {
        AfxGuiTest::SetUp();
        RegisterTemplates();
    }
    void TearDown() override
    {
        // Reset so that a later test's DoModal does not call a lambda that refers to this test's
        // finished locals.
        CDialog::SetModalRunner({});
        CPropertySheet::SetModalRunner({});
        AfxGuiTest::TearDown();
    }
    static void Type(CWidgetWnd& dlg, int id, const char* text) { dlg.GetDlgItem(id)->SetWindowText(text); }
    // A user's click at the control's centre.
    static void Click(CWidgetWnd& dlg, int id) { EXPECT_TRUE(UserClick(dlg.GetDlgItem(id)->GetWidget())) << id; }
};

TEST_F(DialogsTest, OkChecksTheFieldAndKeepsTheDialogOpenWithTheFrameworksMessage)
{
    const struct {
        const char* typed;
        INT_PTR result;
        int trim;
        const char* message;
    } cases[] = {
        {"0", IDOK, 0, nullptr},
        {" 20 ", IDOK, 20, nullptr},
        {"21", IDCANCEL, 21, "0 から 20 までの整数を入力してください。"},
        {"-1", IDCANCEL, -1, "0 から 20 までの整数を入力してください。"},
        {"", IDCANCEL, 5, "整数を入力してください。"},
        {"7x", IDCANCEL, 5, "整数を入力してください。"},
        {"99999999999", IDCANCEL, 5, "整数を入力してください。"},
    };
    for (const auto& c : cases) {
        messages.clear();
        CTrimDlg dlg;
        dlg.m_trim = 5;
        // The runner plays the user while DoModal runs, and DoModal returns once a button closes
        // the dialog.
        CDialog::SetModalRunner([&](CDialog& d) {
            EXPECT_EQ(d.GetDlgItem(IDC_TRIM)->GetWindowText(), "5"); // shown at the start
            Type(d, IDC_TRIM, c.typed);
            Click(d, IDOK);
            // A failed check keeps the dialog open, so only Cancel can end DoModal; that is why
            // the result is IDCANCEL.
            if (c.message) // still open: cancel it
                Click(d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.typed;
        EXPECT_EQ(dlg.m_trim, c.trim) << c.typed; // an out-of-range number is stored before the check
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.typed;
    }
}

TEST_F(DialogsTest, ASheetStopsAtTheFirstFieldThatFailsInTheOrderOfTheExchange)
{
    CSettingsPage page;
    CPropertySheet sheet("設定", nullptr, 0);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&page);
    // No button has index 7, so the page opens with neither radio button checked.
    page.m_loader = 7; // no such button: none is checked
    int stage = 0;
    CPropertySheet::SetModalRunner([&](CPropertySheet& s) {
        CPropertyPage& p = *s.GetActivePage();
        EXPECT_EQ(s.GetWidget()->findChild<QDialogButtonBox*>()->buttons().size(), 2); // no Apply
        EXPECT_EQ(p.GetDlgItem(IDC_STEP)->GetWindowText(), "1");
        // Noise and width both wrong: only the noise is reported; the width keeps its value.
        Type(p, IDC_NOISE, "201");
        Type(p, IDC_WIDTH, "0");
        // Fails at the noise: the noise of 201 has been stored, and the width, checked later,
        // still holds 5.
        s.PressButton(PSBTN_OK);
        stage = 1;
        EXPECT_EQ(page.m_noise, 201);
        EXPECT_EQ(page.m_width, 5);
        // The step comes first of all.
        Type(p, IDC_STEP, "1000");
        // Fails at the step, which is checked first; the noise, still 201, is not reported again.
        s.PressButton(PSBTN_OK);
        stage = 2;
        Type(p, IDC_STEP, "999");
        Type(p, IDC_NOISE, "200");
        Type(p, IDC_WIDTH, "100");
        // All fields are now in range, so this press closes the sheet with IDOK; stage 2 shows the
        // runner got this far.
        s.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(messages, (std::vector<std::string>{"0 から 200 までの整数を入力してください。",
                                                  "1 から 999 までの整数を入力してください。"}));
    EXPECT_EQ(page.m_step, 999);
    EXPECT_EQ(page.m_width, 100);
    EXPECT_EQ(page.m_loader, -1); // confirmed with no button checked
}

TEST_F(DialogsTest, RadioGroupsGiveTheCheckedButtonsIndexOrMinusOne)
{
    CSettingsPage page;
    CPropertySheet sheet("設定");
    sheet.AddPage(&page);
    // Index 1 checks the second button when the page opens.
    page.m_loader = 1;
    CPropertySheet::SetModalRunner([&](CPropertySheet& s) {
        CPropertyPage& p = *s.GetActivePage();
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(p.GetDlgItem(IDC_LOADER)->GetWidget())->isChecked());
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(p.GetDlgItem(IDC_LOADER + 1)->GetWidget())->isChecked());
        Click(p, IDC_LOADER); // the group keeps one checked
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(p.GetDlgItem(IDC_LOADER + 1)->GetWidget())->isChecked());
        s.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(page.m_loader, 0);

    // Cancel gives nothing back.
    CPropertySheet::SetModalRunner([&](CPropertySheet& s) {
        Click(*s.GetActivePage(), IDC_LOADER + 1);
        s.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(page.m_loader, 0);
}

TEST_F(DialogsTest, AModelessDialogShowsAtOnceAndItsControlsAnswerMessages)
{
    CWaitDlg dlg;
    // Without arguments, Create uses the template id given in the constructor.
    ASSERT_TRUE(dlg.Create());
    QWidget* w = dlg.GetWidget();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("計算しています"));

    // The progress bar was attached to the member at the first exchange.
    ASSERT_NE(dlg.m_progress.GetWidget(), nullptr);
    // MAKELPARAM packs 0 as the low word and 100 as the high word, giving the range 0 to 100.
    dlg.m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    dlg.m_progress.SendMessage(PBM_SETPOS, 81);
    EXPECT_EQ(dlg.m_progress.GetPos(), 81);

    // The cancel button is disabled by its template; once enabled, each press is one request.
    CWidgetWnd* cancel = dlg.GetDlgItem(IDCANCEL);
    EXPECT_FALSE(cancel->IsWindowEnabled());
    cancel->EnableWindow(TRUE);
    Click(dlg, IDCANCEL);
    Click(dlg, IDCANCEL);
    EXPECT_EQ(dlg.m_stopRequests, 2);
    EXPECT_TRUE(w->isVisible());
    // Destroying the window drops its widget, and GetWidget then returns null.
    ASSERT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.GetWidget(), nullptr);
}

TEST_F(DialogsTest, ASliderReportsTheUsersMovesWithTheNewPositionAndEndsEachWithEndTrack)
{
    CWaitDlg dlg;
    ASSERT_TRUE(dlg.Create());
    auto* slider = static_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_SLIDER));
    slider->SetRange(-125, 125);
    slider->SetPos(0);
    slider->SetLineSize(5);
    EXPECT_TRUE(dlg.m_scrolls.empty()); // the program's own moves report nothing
    auto* qslider = qobject_cast<QSlider*>(slider->GetWidget());
    // One step up from 0 with line size 5 gives TB_LINEDOWN at 5, then TB_ENDTRACK. The jump to
    // the maximum gives TB_BOTTOM at 125, then TB_ENDTRACK.
    qslider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    qslider->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(dlg.m_scrolls, (std::vector<std::pair<UINT, int>>{
                                 {TB_LINEDOWN, 5}, {TB_ENDTRACK, 5}, {TB_BOTTOM, 125}, {TB_ENDTRACK, 125}}));
    // A position outside the range is clamped to the maximum, 125.
    slider->SetPos(300);
    EXPECT_EQ(slider->GetPos(), 125);
}

// The save dialog whose default extension follows the selected type, as the exports use it.
class CTypedSaveDialog : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
    void OnInitDone() override
    {
        // Runs the type change first, so the default extension fits the starting type before the
        // user sees the dialog.
        OnTypeChange();
        CFileDialog::OnInitDone();
    }
    void OnTypeChange() override
    {
        // The loop relies on the filter's parts being separated by NUL characters. For
        // nFilterIndex 2 it skips 3 strings ("JPEG…", "*.jpg", "PNG…") and stops at "*.png".
        const char* s = m_ofn.lpstrFilter;
        for (DWORD i = 0; i < 2 * m_ofn.nFilterIndex - 1; ++i)
            s += std::strlen(s) + 1;
        std::string ext = s;
        // Strips "*" and then "." from the pattern, so "*.png" becomes "png".
        if (!ext.empty() && ext[0] == '*')
            ext.erase(0, 1);
        if (!ext.empty() && ext[0] == '.')
            ext.erase(0, 1);
        SetDefExt(ext.c_str());
        CFileDialog::OnTypeChange();
    }
};

TEST_F(DialogsTest, ASaveDialogAppendsTheDefaultExtensionOfTheTypeSelectedWhenConfirmed)
{
    const char* filter = "JPEGﾌｧｲﾙ (*.jpg)|*.jpg|PNGﾌｧｲﾙ (*.png)|*.png|TIFFﾌｧｲﾙ (*.tif)|*.tif||";
    const struct {
        DWORD type;
        const char* typed;
        const char* path;
    } cases[] = {
        {0, "/tmp/out", "/tmp/out.jpg"},
        {2, "/tmp/out", "/tmp/out.png"},
        {3, "/tmp/out", "/tmp/out.tif"},
        {3, "/tmp/out.bmp", "/tmp/out.bmp"},
    };
    for (const auto& c : cases) {
        CTypedSaveDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
        CFileDialog::SetAnswerer([&](CFileDialog&) {
            return CFileDialog::Answer{TRUE, c.type, CString(c.typed)};
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetPathName(), c.path);
    }
    CTypedSaveDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY, filter);
    // A cancelled answer gives IDCANCEL and leaves the path name empty.
    CFileDialog::SetAnswerer([](CFileDialog&) { return CFileDialog::Answer{FALSE, 0, CString("/tmp/x")}; });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetPathName(), "");
}

// Runs the real file dialog; `answer` sees it once it shows and plays the user: it returns true
// to confirm the dialog, false to cancel it.
INT_PTR ShowFileDialog(CFileDialog& dialog, const std::function<bool(QFileDialog&)>& answer)
{
    // A zero-delay timer fires once DoModal's event loop is running, and by then the file dialog
    // is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!shown) {
            ADD_FAILURE() << "no file dialog shows";
            return;
        }
        if (answer(*shown))
            static_cast<QDialog*>(shown)->accept(); // its Open or Save button
        else
            shown->reject();
    });
    return dialog.DoModal();
}

TEST_F(DialogsTest, ThePlatformsFileDialogSpeaksJapaneseAndNamesEachTypeOnce)
{
    AfxInstallUserInterface();
    // Clears the wait-cursor handler, so the hooks do nothing while the real dialog shows.
    SetWaitCursorHandler({});
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "全てのﾌｧｲﾙ(*.*)|*.*|JPEGﾌｧｲﾙ(*.jpg;*.jpeg)|*.jpg;*.jpeg|全ての読込可能画像|*.jpg;*.bmp||");
    QStringList types;
    QString cancel, lookIn, fileName;
    EXPECT_EQ(ShowFileDialog(dlg,
                             [&](QFileDialog& shown) {
                                 // Each widget is looked up by the Qt file dialog's object name
                                 // and guarded. A missing widget leaves its string empty, so the
                                 // checks below fail without a crash.
                                 if (auto* combo = shown.findChild<QComboBox*>("fileTypeCombo"))
                                     for (int i = 0; i < combo->count(); ++i)
                                         types << combo->itemText(i);
                                 if (auto* box = shown.findChild<QDialogButtonBox*>())
                                     if (QPushButton* button = box->button(QDialogButtonBox::Cancel))
                                         cancel = button->text();
                                 if (auto* label = shown.findChild<QLabel*>("lookInLabel"))
                                     lookIn = label->text();
                                 if (auto* label = shown.findChild<QLabel*>("fileNameLabel"))
                                     fileName = label->text();
                                 return false;
                             }),
              IDCANCEL);
    // Each type's name appears once, without its patterns appended a second time.
    EXPECT_EQ(types.join('|').toStdString(), "全てのﾌｧｲﾙ(*.*)|JPEGﾌｧｲﾙ(*.jpg;*.jpeg)|全ての読込可能画像");
    EXPECT_EQ(cancel.toStdString(), "キャンセル");
    EXPECT_FALSE(lookIn.isEmpty());
    EXPECT_FALSE(lookIn.startsWith("Look in")) << lookIn.toStdString();
    EXPECT_FALSE(fileName.startsWith("File name")) << fileName.toStdString();
}

// The file list writes sizes, types and dates in Japanese whatever the system's language, and
// the dialog shows its name, size, type and date columns whole, each as wide as what it shows.
TEST_F(DialogsTest, TheFileListShowsJapaneseSizesTypesAndDatesInColumnsThatHoldThem)
{
    AfxInstallUserInterface();
    SetWaitCursorHandler({});
    // Not the column widths the dialog kept from an earlier run.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(PathOf("qt")));
    const QString folder = QString::fromStdString(PathOf("files"));
    QDir().mkpath(folder + "/pictures");
    std::ofstream(PathOf("files/left.jpg")).flush();
    std::ofstream(PathOf("files/right.png")) << std::string(150000, 'x');
    CFileDialog dlg(TRUE, nullptr, PathOf("files/left.jpg").c_str(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "全てのﾌｧｲﾙ(*.*)|*.*|全ての読込可能画像|*.jpg;*.png||");
    std::map<QString, QStringList> rows;
    EXPECT_EQ(ShowFileDialog(dlg,
                             [&](QFileDialog& shown) {
                                 auto* view = shown.findChild<QTreeView*>("treeView");
                                 if (!view || !view->isVisible()) {
                                     ADD_FAILURE() << "no detailed list shows";
                                     return false;
                                 }
                                 QAbstractItemModel* model = view->model();
                                 const QModelIndex root = view->rootIndex();
                                 // Waits until the folder, the JPEG and the PNG are all listed.
                                 EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 3; }));
                                 QTest::qWait(50); // the last details arrive
                                 const QHeaderView* header = view->header();
                                 for (int c = 0; c < 4; ++c) {
                                     EXPECT_FALSE(header->isSectionHidden(c)) << c;
                                     // The right edge of each of the four columns must lie inside
                                     // the visible width of the list.
                                     EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c),
                                               view->viewport()->width())
                                         << "column " << c << " runs past the list's edge";
                                 }
                                 for (int r = 0; r < model->rowCount(root); ++r) {
                                     QStringList texts;
                                     for (int c = 0; c < 4; ++c) {
                                         const QModelIndex index = model->index(r, c, root);
                                         texts << index.data().toString();
                                         // A size hint no wider than the column means its text is
                                         // shown whole, not cut.
                                         EXPECT_LE(view->sizeHintForIndex(index).width(), view->columnWidth(c))
                                             << texts.back().toStdString() << " is cut";
                                     }
                                     // Rows are keyed by their name column, so the checks below
                                     // can look each file up by its name.
                                     rows[texts.front()] = texts;
                                 }
                                 return false;
                             }),
              IDCANCEL);
    ASSERT_EQ(rows.size(), 3u);
    const auto modified = [&](const char* name) {
        // Builds the expected date text, in the same year/month/day hour:minute pattern the list
        // is checked against.
        return QFileInfo(folder + '/' + name).lastModified().toString("yyyy/MM/dd H:mm");
    };
    EXPECT_EQ(rows["pictures"][2].toStdString(), "フォルダ");
    EXPECT_EQ(rows["pictures"][3], modified("pictures"));
    EXPECT_EQ(rows["left.jpg"][1].toStdString(), "0 バイト");
    EXPECT_TRUE(rows["left.jpg"][2].contains("画像")) << rows["left.jpg"][2].toStdString();
    EXPECT_EQ(rows["left.jpg"][3], modified("left.jpg"));
    EXPECT_EQ(rows["right.png"][1].toStdString(), "146.48 KiB");
    EXPECT_EQ(rows["right.png"][3], modified("right.png"));
}

TEST_F(DialogsTest, FileDialogsOpenWhereTheProgramLastChoseAFile)
{
    const QString pictures = QString::fromStdString(PathOf("pictures"));
    const QString out = QString::fromStdString(PathOf("out"));
    QDir().mkpath(pictures);
    QDir().mkpath(out);
    std::ofstream(PathOf("pictures/left.jpg")) << "x";
    const char* filter = "全てのﾌｧｲﾙ(*.*)|*.*||";
    QString shownIn;
    // Answers a dialog: notes where it shows, then names `path` and confirms, or cancels.
    auto chooser = [&](const QString& path) {
        // The path is copied into the answer, which cancels when it is empty and otherwise selects
        // the path and confirms.
        return [&shownIn, path](QFileDialog& shown) {
            shownIn = shown.directory().absolutePath();
            if (path.isEmpty())
                return false;
            shown.selectFile(path);
            return true;
        };
    };

    // Nothing chosen yet: the working folder.
    CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter);
    ASSERT_EQ(ShowFileDialog(open, chooser(pictures + "/left.jpg")), IDOK);
    EXPECT_EQ(shownIn.toStdString(), QDir::currentPath().toStdString());
    // A save dialog opens where a file was opened, an open dialog where one was saved.
    CFileDialog save(FALSE, "png", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "PNGﾌｧｲﾙ (*.png)|*.png||");
    ASSERT_EQ(ShowFileDialog(save, chooser(out + "/joined.png")), IDOK);
    EXPECT_EQ(shownIn.toStdString(), pictures.toStdString());
    CFileDialog again(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter);
    EXPECT_EQ(ShowFileDialog(again, chooser({})), IDCANCEL);
    EXPECT_EQ(shownIn.toStdString(), out.toStdString());
    // A cancelled dialog moves nothing; a name with its folder opens in that folder.
    CFileDialog saveAs(FALSE, "psq", PathOf("pictures/work.psq").c_str(), OFN_OVERWRITEPROMPT, filter);
    EXPECT_EQ(ShowFileDialog(saveAs, chooser({})), IDCANCEL);
    EXPECT_EQ(shownIn.toStdString(), pictures.toStdString());
    CFileDialog last(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter);
    EXPECT_EQ(ShowFileDialog(last, chooser({})), IDCANCEL);
    EXPECT_EQ(shownIn.toStdString(), out.toStdString());
}

// The rows of a static text's rectangle that hold ink, as it paints on white.
std::vector<bool> InkedRows(QWidget* label)
{
    // The label is rendered onto white. A row counts as inked when any of its pixels has a grey
    // value below 128.
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label->render(&image);
    std::vector<bool> rows(static_cast<size_t>(image.height()), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                rows[static_cast<size_t>(y)] = true;
    return rows;
}

TEST_F(DialogsTest, StaticTextsWrapAtWordsOrCharactersWithinTheirRectangle)
{
    struct Case {
        const char* text;
        int cx;
        bool twoLines;
    };
    // Each width is narrower than its text on one line, except the last case, which fits on one
    // line.
    const Case cases[] = {
        {"左右の画像に違いがある場合のﾉｲｽﾞ量", 62, true},   // no blanks: breaks between characters
        {"gap fill of the seam strip", 40, true},           // at the blanks
        {"abcdefghijklmnopqrstuvwxyz0123456789", 40, true}, // a word wider than the rectangle
        {"境界に使う画像幅", 62, false},
    };
    // A template with no items; each case adds a static text 17 high at the same place.
    AfxDialogTemplate t{"文字", 200, 200, "ＭＳ Ｐゴシック", 9, {}};
    int id = 2000;
    for (const Case& c : cases)
        t.items.push_back({AfxDialogItem::Static, id++, 5, 5, c.cx, 17, c.text, 0});
    constexpr UINT IDD_TEXTS = 334;
    AfxRegisterDialogTemplate(IDD_TEXTS, t);
    CDialog dlg(IDD_TEXTS);
    ASSERT_TRUE(dlg.Create(IDD_TEXTS, nullptr));
    id = 2000;
    for (const Case& c : cases) {
        QWidget* label = dlg.GetDlgItem(id++)->GetWidget();
        const int line = QFontMetrics(label->font()).lineSpacing();
        // The 2-pixel slack allows for a rectangle slightly shorter than two full line spacings.
        ASSERT_GE(label->height(), 2 * line - 2) << c.text; // room for two lines
        const std::vector<bool> rows = InkedRows(label);
        // The end is clamped to the label's height, so the search never goes beyond the rows
        // rendered.
        const auto inked = [&](int from, int to) {
            return std::find(rows.begin() + from, rows.begin() + std::min(to, label->height()), true) !=
                   rows.begin() + std::min(to, label->height());
        };
        EXPECT_TRUE(inked(0, line)) << c.text;
        // The band of the second line holds ink exactly when the text wrapped onto it.
        EXPECT_EQ(inked(line, 2 * line), c.twoLines) << c.text;
    }
    dlg.DestroyWindow();
}

} // namespace
