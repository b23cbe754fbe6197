// Every control of the main window's panels and bars and of the dialogs it opens, operated as a
// user does: a click at the control's centre sent to its top-level window, so that whatever lies
// on top there receives it, and keys typed into the focused widget. A control that another widget
// covers, or one that takes no focus where typing needs it, fails here.
#include "ShellTestSupport.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolBar>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

#include "common/UserInput.h"
#include "platform/afxgui/CPropertySheet.h"
#include "platform/afxgui/FrameworkIds.h"
#include "resources/Resource.h"
#include "shell/CDlgOpen.h"
#include "shell/CDlgSysConfig.h"
#include "shell/CDlgTrim.h"
#include "shell/CLeftView.h"
#include "shell/CRightView.h"
#include "shell/PanelTemplates.h"

namespace {

QWidget* Control(const CWidgetWnd& window, int id)
{
    CWidgetWnd* control = window.GetDlgItem(id);
    return control ? control->GetWidget() : nullptr;
}

bool Checked(const CWidgetWnd& window, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(Control(window, id));
    return button && button->isChecked();
}

// The row of a slider's groove, where a click beside the thumb moves it by a page.
int GrooveRow(QSlider& slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    return slider.style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider)
        .center()
        .y();
}

// The menu bar's titles that it paints highlighted now: those whose area, as the bar paints it,
// is for the most part the palette's highlight colour.
std::vector<int> HighlightedTitles(QMenuBar& bar)
{
    const QRgb highlight = bar.palette().color(QPalette::Highlight).rgb();
    std::vector<int> titles;
    for (int i = 0; i < bar.actions().size(); ++i) {
        const QImage title = bar.grab(bar.actionGeometry(bar.actions().at(i))).toImage();
        int painted = 0;
        for (int y = 0; y < title.height(); ++y)
            for (int x = 0; x < title.width(); ++x)
                painted += title.pixel(x, y) == highlight;
        if (painted * 2 > title.width() * title.height())
            titles.push_back(i);
    }
    return titles;
}

class UserInputTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A window with room for every toolbar button and the panels' whole forms.
        WriteProfileString("Window size", "Rect", "0000 0000 1500 1100");
        WriteProfileInt("Settings", "col_row_info1", 300);
        WriteProfileInt("Settings", "col_row_info2", 720);
    }
    void TearDown() override
    {
        if (Doc())
            Doc()->RemoveView(&recorder);
        CPropertySheet::SetModalRunner({});
        ShellTest::TearDown();
    }

    // The program started and two pictures opened through the large toolbar's first button and
    // the open-images dialog's buttons.
    void StartWithImages()
    {
        ASSERT_TRUE(Start());
        m_left = WriteImage("left.png", 60);
        m_right = WriteImage("right.png", 160);
        std::vector<CString> chosen{m_left, m_right};
        CFileDialog::SetAnswerer([&chosen](CFileDialog&) {
            CFileDialog::Answer answer{TRUE, 0, chosen.front()};
            chosen.erase(chosen.begin());
            return answer;
        });
        CDialog::SetModalRunner([](CDialog& dialog) {
            EXPECT_TRUE(UserClick(Control(dialog, IDC_SELECT_FILE1)));
            EXPECT_TRUE(UserClick(Control(dialog, IDC_SELECT_FILE2)));
            EXPECT_TRUE(UserClick(Control(dialog, IDOK)));
        });
        EXPECT_TRUE(UserClick(ToolButton(Frame()->m_largeToolBar, ID_OPEN_IMAGES)));
        CDialog::SetModalRunner({});
        CFileDialog::SetAnswerer({});
        ASSERT_NE(Doc()->m_composite, nullptr);
        ASSERT_EQ(Doc()->m_source2.m_file, m_right);
        Doc()->AddView(&recorder);
    }

    // The button of the toolbar's command, with the states the frame's idle time gives.
    QWidget* ToolButton(CToolBar& bar, UINT id)
    {
        Frame()->OnIdleUpdateCmdUI();
        auto* toolBar = qobject_cast<QToolBar*>(bar.GetWidget());
        for (int i = 0; toolBar && i < bar.GetCount(); ++i)
            if (bar.GetItemID(i) == id)
                return toolBar->widgetForAction(toolBar->actions().at(i));
        return nullptr;
    }

    // A work-state file over two pictures with the given contrasts of image 1 and image 2 (the
    // rest 0), written as a real file and opened through the standard toolbar's open button.
    std::string OpenWorkState(const std::array<int, 3>& contrast1, const std::array<int, 3>& contrast2)
    {
        const std::string work = PathOf("adjusted.psq");
        std::ofstream file(work);
        file << "-psq1.0-\n[FILE1]\n"
             << WriteImage("left.png", 60) << "\n[FILE2]\n"
             << WriteImage("right.png", 160)
             << "\n[MOVEX]\n0\n[MOVEY]\n0\n[TRIM1]\n0\n[TRIM2]\n0\n[RESIZE1]\n-1\n-1\n[RESIZE2]\n-1\n-1\n";
        for (const auto& [tag, values] :
             {std::pair{"[CONTRAST1]", contrast1}, std::pair{"[CONTRAST2]", contrast2},
              std::pair{"[BRIGHT1]", std::array<int, 3>{}}, std::pair{"[BRIGHT2]", std::array<int, 3>{}}})
            file << tag << "\n" << values[0] << "\n" << values[1] << "\n" << values[2] << "\n";
        file << "EOF\n";
        file.close();
        CFileDialog::SetAnswerer([&work](CFileDialog&) { return CFileDialog::Answer{TRUE, 0, work}; });
        EXPECT_TRUE(UserClick(ToolButton(Frame()->m_toolBar, ID_FILE_OPEN)));
        CFileDialog::SetAnswerer({});
        EXPECT_EQ(Doc()->GetPathName(), work);
        return work;
    }

    CLeftView& Left() const { return *dynamic_cast<CLeftView*>(Frame()->m_subSplitter.GetPane(0, 0)); }
    CRightView& Right() const { return *dynamic_cast<CRightView*>(Frame()->m_subSplitter.GetPane(0, 1)); }
    CSidePanel& Panel(bool left) const
    {
        return left ? static_cast<CSidePanel&>(Left()) : static_cast<CSidePanel&>(Right());
    }

    CodeRecorder recorder;
    std::string m_left;
    std::string m_right;
};

TEST_F(UserInputTest, EveryOptionButtonOfBothPanelsTakesAClick)
{
    StartWithImages();
    struct Case {
        bool left;
        int id;
        int CSidePanel::*field; // null: the left panel's match choice
        int value;
    };
    // Each group away from its first button and back, so that every button is clicked.
    std::vector<Case> cases;
    for (bool left : {true, false}) {
        const Case side[] = {
            {left, IDC_RADIO_RED, &CSidePanel::m_channel, 1},
            {left, IDC_RADIO_GREEN, &CSidePanel::m_channel, 2},
            {left, IDC_RADIO_BLUE, &CSidePanel::m_channel, 3},
            {left, IDC_RADIO_LUMINANCE, &CSidePanel::m_channel, 0},
            {left, IDC_RADIO_BRIGHTNESS, &CSidePanel::m_kind, 1},
            {left, IDC_RADIO_CONTRAST, &CSidePanel::m_kind, 0},
            {left, IDC_RADIO_SEAM, &CSidePanel::m_area, 1},
            {left, IDC_RADIO_WHOLE, &CSidePanel::m_area, 0},
        };
        cases.insert(cases.end(), std::begin(side), std::end(side));
    }
    cases.push_back({true, IDC_RADIO_MATCH_QUIET, nullptr, 1});
    cases.push_back({true, IDC_RADIO_MATCH_ALL, nullptr, 0});

    for (const Case& c : cases) {
        CSidePanel& panel = Panel(c.left);
        EXPECT_TRUE(UserClick(Control(panel, c.id))) << c.id;
        EXPECT_TRUE(Checked(panel, c.id)) << c.id;
        if (c.field) {
            EXPECT_EQ(panel.*c.field, c.value) << c.id;
        } else {
            // The match choice has no handler: the next exchange reads it.
            EXPECT_TRUE(UserClick(Control(panel, IDC_RADIO_LUMINANCE)));
            EXPECT_EQ(Left().m_match, c.value) << c.id;
        }
    }
}

TEST_F(UserInputTest, TabStepsFromGroupToGroupOntoTheChosenButton)
{
    StartWithImages();
    CSidePanel& panel = Left();
    ASSERT_TRUE(UserClick(Control(panel, IDC_RADIO_BRIGHTNESS)));
    ASSERT_TRUE(UserClick(Control(panel, IDC_RADIO_GREEN)));
    struct Step {
        Qt::Key key;
        int focused;
    };
    const Step steps[] = {{Qt::Key_Tab, IDC_RADIO_BRIGHTNESS},     {Qt::Key_Tab, IDC_RADIO_WHOLE},
                          {Qt::Key_Tab, IDC_RADIO_MATCH_ALL},      {Qt::Key_Tab, IDC_VALUE_SLIDER},
                          {Qt::Key_Backtab, IDC_RADIO_MATCH_ALL},  {Qt::Key_Backtab, IDC_RADIO_WHOLE},
                          {Qt::Key_Backtab, IDC_RADIO_BRIGHTNESS}, {Qt::Key_Backtab, IDC_RADIO_GREEN}};
    QWidget* top = Frame()->GetWidget();
    for (const Step& s : steps) {
        UserKey(top, s.key, s.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(top->focusWidget(), Control(panel, s.focused)) << s.focused;
    }
    // Space on the chosen button keeps the choice.
    UserKey(top, Qt::Key_Space);
    EXPECT_EQ(panel.m_channel, 2);
    EXPECT_TRUE(Checked(panel, IDC_RADIO_GREEN));
}

TEST_F(UserInputTest, PanelButtonsFieldsAndSliderAnswerClicksAndKeys)
{
    StartWithImages();
    // Every push button runs its adjustment: the panel's adjust code goes out first.
    struct Button {
        bool left;
        int id;
    };
    const Button buttons[] = {
        {true, IDC_AUTO_RGB},  {true, IDC_AUTO_RED},  {true, IDC_AUTO_GREEN},  {true, IDC_AUTO_BLUE},
        {true, IDC_MATCH_RGB}, {true, IDC_MATCH_RED}, {true, IDC_MATCH_GREEN}, {true, IDC_MATCH_BLUE},
        {false, IDC_AUTO_RGB}, {false, IDC_AUTO_RED}, {false, IDC_AUTO_GREEN}, {false, IDC_AUTO_BLUE},
    };
    for (const Button& b : buttons) {
        recorder.codes.clear();
        EXPECT_TRUE(UserClick(Control(Panel(b.left), b.id))) << b.id;
        const int code = b.left ? VC_ADJUST_LEFT : VC_ADJUST_RIGHT;
        EXPECT_NE(std::find(recorder.codes.begin(), recorder.codes.end(), code), recorder.codes.end()) << b.id;
    }

    for (bool left : {true, false}) {
        CSidePanel& panel = Panel(left);
        CSourceImage& image = left ? Doc()->m_source1 : Doc()->m_source2;
        // The number field: typed digits set the luminance contrast.
        ASSERT_TRUE(UserClick(Control(panel, IDC_RADIO_CONTRAST)));
        ASSERT_TRUE(UserClick(Control(panel, IDC_RADIO_RED)));
        EXPECT_TRUE(UserType(Control(panel, IDC_VALUE_EDIT), "42")) << left;
        EXPECT_EQ(panel.m_value, 42) << left;
        EXPECT_EQ(image.m_contrast[0], 42) << left;

        // The slider: a click on its thumb takes the focus; End moves it to the end, a click on
        // the groove left of the thumb moves it one page back. Each ends the tracking and applies.
        auto* slider = qobject_cast<QSlider*>(Control(panel, IDC_VALUE_SLIDER));
        ASSERT_NE(slider, nullptr);
        slider->setValue(0);
        EXPECT_TRUE(UserClick(slider));
        EXPECT_EQ(slider->window()->focusWidget(), slider) << left;
        UserKey(slider, Qt::Key_End);
        EXPECT_EQ(panel.m_value, 125) << left;
        EXPECT_EQ(image.m_contrast[0], 125) << left;
        EXPECT_TRUE(UserClick(slider, Qt::LeftButton, QPoint(4, GrooveRow(*slider))));
        EXPECT_EQ(panel.m_value, 115) << left;
        EXPECT_EQ(image.m_contrast[0], 115) << left;
    }

    // A click on a label or the picture leaves the focus where it was.
    QWidget* field = Control(Left(), IDC_VALUE_EDIT);
    ASSERT_TRUE(UserClick(field));
    for (QLabel* label : Left().GetWidget()->findChildren<QLabel*>()) {
        UserClick(label);
        EXPECT_EQ(Frame()->GetWidget()->focusWidget(), field) << label->text().toStdString();
    }

    // The matching settings: typed, and read by the next exchange.
    EXPECT_TRUE(UserType(Control(Left(), IDC_STRIP_WIDTH), "7"));
    EXPECT_TRUE(UserType(Control(Left(), IDC_NOISE_AMOUNT), "9"));
    EXPECT_TRUE(UserClick(Control(Left(), IDC_RADIO_GREEN)));
    EXPECT_EQ(Left().m_haba, 7);
    EXPECT_EQ(Left().m_gosa, 9);
}

TEST_F(UserInputTest, PanelScrollBarsLieAboveTheControlsTheyHide)
{
    // Panes lower than the panels' forms, and the left one narrower: the left panel shows both
    // its scroll bars, the right one its vertical bar.
    WriteProfileInt("Settings", "col_row_info1", 850);
    WriteProfileInt("Settings", "col_row_info2", 300);
    StartWithImages();
    for (bool left : {true, false}) {
        CSidePanel& panel = Panel(left);
        int bars = 0;
        for (auto* bar : panel.GetWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
            if (!bar->isVisible())
                continue;
            ++bars;
            // A click on the bar's far arrow scrolls the form on.
            const bool across = bar->orientation() == Qt::Horizontal;
            const QPoint end = across ? QPoint(bar->width() - 3, bar->height() / 2)
                                      : QPoint(bar->width() / 2, bar->height() - 3);
            EXPECT_TRUE(UserClick(bar, Qt::LeftButton, end)) << left << across;
            EXPECT_GT(bar->value(), 0) << left << across;
        }
        EXPECT_EQ(bars, left ? 2 : 1) << left;
    }
}

TEST_F(UserInputTest, OpenedAdjustmentsStandOnSliderAndFieldAndOutlastScrollingThePanels)
{
    // A window narrower than both panels' forms: each panel shows its own horizontal bar.
    WriteProfileString("Window size", "Rect", "0000 0000 0560 1100");
    WriteProfileInt("Settings", "col_row_info2", 280);
    ASSERT_TRUE(Start());
    const std::string work = OpenWorkState({-31, -41, -11}, {10, 10, 10});
    Doc()->AddView(&recorder);
    const IplImage& composite = *Doc()->m_composite;
    const std::string picture(composite.imageData, composite.imageData + composite.imageSize);

    // Each panel shows the luminance contrast of its image, (R + G + B) / 3 truncated, in its
    // field and on its slider.
    const struct {
        bool left;
        int value;
    } cases[] = {{true, -27}, {false, 10}};
    auto FieldText = [](CSidePanel& panel) {
        return qobject_cast<QLineEdit*>(Control(panel, IDC_VALUE_EDIT))->text().toStdString();
    };
    for (const auto& c : cases) {
        CSidePanel& panel = Panel(c.left);
        EXPECT_EQ(FieldText(panel), std::to_string(c.value)) << c.left;
        EXPECT_EQ(qobject_cast<QSlider*>(Control(panel, IDC_VALUE_SLIDER))->value(), c.value) << c.left;
    }

    // A click on the far arrow of each panel's own horizontal bar scrolls the panel and nothing
    // else.
    for (const auto& c : cases) {
        CSidePanel& panel = Panel(c.left);
        QScrollBar* across = nullptr;
        for (auto* bar : panel.GetWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (bar->orientation() == Qt::Horizontal && bar->isVisible())
                across = bar;
        ASSERT_NE(across, nullptr) << c.left;
        EXPECT_TRUE(UserClick(across, Qt::LeftButton, QPoint(across->width() - 3, across->height() / 2)));
        EXPECT_GT(panel.GetScrollPos(SB_HORZ), 0) << c.left;
        EXPECT_EQ(FieldText(panel), std::to_string(c.value)) << c.left;
    }
    EXPECT_TRUE(recorder.codes.empty());
    EXPECT_EQ(std::vector<int>(Doc()->m_source1.m_contrast, Doc()->m_source1.m_contrast + 3),
              (std::vector<int>{-31, -41, -11}));
    EXPECT_EQ(std::vector<int>(Doc()->m_source2.m_contrast, Doc()->m_source2.m_contrast + 3),
              (std::vector<int>{10, 10, 10}));
    EXPECT_TRUE(std::string(composite.imageData, composite.imageData + composite.imageSize) == picture);

    // Saved again through the toolbar, the file keeps the adjustments.
    EXPECT_TRUE(UserClick(ToolButton(Frame()->m_toolBar, ID_FILE_SAVE)));
    std::ifstream saved(work);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[CONTRAST1]\n-31\n-41\n-11\n[CONTRAST2]\n10\n10\n10\n"), std::string::npos) << text;
}

TEST_F(UserInputTest, ArrowsInAnOpenMenuWalkTheMenusAndLeaveImageTwoWhereItIs)
{
    StartWithImages();
    QWidget* top = Frame()->GetWidget();
    QMenuBar* menuBar = qobject_cast<QMainWindow*>(top)->menuBar();
    CPastiqDoc& doc = *Doc();
    const int moveX = doc.m_moveX;
    const int moveY = doc.m_moveY;

    // Typed into a panel's number field, an arrow moves image 2, ahead of the field.
    QWidget* field = Control(Left(), IDC_VALUE_EDIT);
    ASSERT_TRUE(UserClick(field));
    UserKey(top, Qt::Key_Right);
    EXPECT_EQ(doc.m_moveX, moveX + 1);
    UserKey(top, Qt::Key_Down);
    EXPECT_EQ(doc.m_moveY, moveY + 1);

    // A menu opened by a click on its title or by its Alt key.
    const std::function<void()> openings[] = {
        [&] {
            QAction* title = menuBar->actions().at(1);
            EXPECT_TRUE(UserClick(menuBar, Qt::LeftButton, menuBar->actionGeometry(title).center()));
        },
        [&] { UserKey(top, Qt::Key_V, Qt::AltModifier); },
    };
    for (const auto& open : openings) {
        open();
        ASSERT_EQ(QApplication::activePopupWidget(), Frame()->GetMenuPopup(1));
        // Down and Up walk the menu's items; Right and Left walk to the neighbouring menus.
        QMenu* menu = Frame()->GetMenuPopup(1);
        UserKey(top, Qt::Key_Down);
        QAction* first = menu->activeAction();
        EXPECT_NE(first, nullptr);
        UserKey(top, Qt::Key_Down);
        EXPECT_NE(menu->activeAction(), first);
        UserKey(top, Qt::Key_Up);
        EXPECT_EQ(menu->activeAction(), first);
        UserKey(top, Qt::Key_Right);
        EXPECT_EQ(QApplication::activePopupWidget(), Frame()->GetMenuPopup(2));
        UserKey(top, Qt::Key_Left);
        UserKey(top, Qt::Key_Left);
        EXPECT_EQ(QApplication::activePopupWidget(), Frame()->GetMenuPopup(0));
        EXPECT_EQ(doc.m_moveX, moveX + 1);
        EXPECT_EQ(doc.m_moveY, moveY + 1);
        // Closed, the menus give the arrows back to the accelerators.
        for (int i = 0; i < 3 && (QApplication::activePopupWidget() || top->focusWidget() == menuBar); ++i)
            UserKey(top, Qt::Key_Escape);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        UserKey(top, Qt::Key_Left);
        EXPECT_EQ(doc.m_moveX, moveX);
        UserKey(top, Qt::Key_Right);
        EXPECT_EQ(doc.m_moveX, moveX + 1);
    }
}

TEST_F(UserInputTest, MenuBarHoldingTheKeysAfterAMenuShowsItsTitleUntilEscape)
{
    StartWithImages();
    QWidget* top = Frame()->GetWidget();
    QMenuBar& menuBar = *qobject_cast<QMainWindow*>(top)->menuBar();
    CPastiqDoc& doc = *Doc();
    const int moveX = doc.m_moveX;
    const int moveY = doc.m_moveY;
    using Titles = std::vector<int>;
    ASSERT_EQ(HighlightedTitles(menuBar), Titles{});

    const std::function<void()> openings[] = {
        [&] {
            QAction* title = menuBar.actions().at(1);
            EXPECT_TRUE(UserClick(&menuBar, Qt::LeftButton, menuBar.actionGeometry(title).center()));
        },
        [&] { UserKey(top, Qt::Key_V, Qt::AltModifier); },
    };
    for (const auto& open : openings) {
        open();
        ASSERT_EQ(QApplication::activePopupWidget(), Frame()->GetMenuPopup(1));
        EXPECT_EQ(HighlightedTitles(menuBar), Titles{1});
        // One Escape closes the menu; the bar keeps the keys and shows on which title they are.
        UserKey(top, Qt::Key_Escape);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(top->focusWidget(), &menuBar);
        EXPECT_EQ(HighlightedTitles(menuBar), Titles{1});
        // Right and Left move the highlight without opening a menu.
        UserKey(top, Qt::Key_Right);
        EXPECT_EQ(HighlightedTitles(menuBar), Titles{2});
        UserKey(top, Qt::Key_Left);
        UserKey(top, Qt::Key_Left);
        EXPECT_EQ(HighlightedTitles(menuBar), Titles{0});
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Down and Enter open the highlighted title's menu; Escape comes back to the title.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Return}) {
            UserKey(top, key);
            EXPECT_EQ(QApplication::activePopupWidget(), Frame()->GetMenuPopup(0)) << key;
            UserKey(top, Qt::Key_Escape);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << key;
            EXPECT_EQ(HighlightedTitles(menuBar), Titles{0}) << key;
        }
        EXPECT_EQ(doc.m_moveX, moveX);
        EXPECT_EQ(doc.m_moveY, moveY);
        // A second Escape gives the keys back, and the highlight goes with them.
        UserKey(top, Qt::Key_Escape);
        EXPECT_NE(top->focusWidget(), &menuBar);
        EXPECT_EQ(HighlightedTitles(menuBar), Titles{});
        UserKey(top, Qt::Key_Right);
        EXPECT_EQ(doc.m_moveX, moveX + 1);
        UserKey(top, Qt::Key_Left);
        EXPECT_EQ(doc.m_moveX, moveX);
    }
    // A click elsewhere on the window, even on a part that takes no focus, gives the keys back too.
    openings[0]();
    UserKey(top, Qt::Key_Escape);
    ASSERT_EQ(top->focusWidget(), &menuBar);
    EXPECT_TRUE(UserClick(Frame()->m_statusBar.GetWidget()));
    EXPECT_NE(top->focusWidget(), &menuBar);
    EXPECT_EQ(HighlightedTitles(menuBar), Titles{});
    UserKey(top, Qt::Key_Right);
    EXPECT_EQ(doc.m_moveX, moveX + 1);
}

TEST_F(UserInputTest, PostFilterButtonsTakeNoClickNorFocusUntilTheBarIsEnabled)
{
    StartWithImages();
    const auto& cases = kPostFilterButtons;
    CDialogBar& bar = Frame()->m_dialogBar;
    ASSERT_FALSE(bar.IsWindowEnabled());
    // The focus stays in the number field the user was typing into.
    QWidget* before = Control(Left(), IDC_VALUE_EDIT);
    ASSERT_TRUE(UserClick(before));
    ASSERT_EQ(Frame()->GetWidget()->focusWidget(), before);
    for (const PostFilterButton& c : cases) {
        recorder.codes.clear();
        QWidget* button = Control(bar, static_cast<int>(c.id));
        EXPECT_TRUE(UserClick(button)) << c.id;
        EXPECT_TRUE(recorder.codes.empty()) << c.id;
        EXPECT_EQ(Frame()->GetWidget()->focusWidget(), before) << c.id;
        EXPECT_FALSE(button->hasFocus()) << c.id;
    }

    Frame()->EnableDialogBar(TRUE);
    for (const PostFilterButton& c : cases) {
        recorder.codes.clear();
        EXPECT_TRUE(UserClick(Control(bar, static_cast<int>(c.id)))) << c.id;
        EXPECT_EQ(recorder.codes, std::vector<int>{c.code}) << c.id;
    }

    // Disabled again while a button holds the focus: the focus leaves it.
    QWidget* focused = Control(bar, IDC_ERODE_B);
    ASSERT_EQ(Frame()->GetWidget()->focusWidget(), focused);
    Frame()->EnableDialogBar(FALSE);
    EXPECT_NE(Frame()->GetWidget()->focusWidget(), focused);
}

TEST_F(UserInputTest, EveryToolbarButtonRunsItsCommandWhenEnabled)
{
    StartWithImages();
    // What the commands open is answered at once: dialogs and sheets cancelled, file dialogs
    // cancelled, the home page handed to a stand-in of the desktop's opener.
    CDialog::SetModalRunner([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
    CPropertySheet::SetModalRunner([](CPropertySheet&) {});
    CFileDialog::SetAnswerer([](CFileDialog&) { return CFileDialog::Answer{}; });
    const std::string opened = PathOf("opened.txt");
    {
        std::ofstream opener(PathOf("xdg-open"));
        opener << "#!/bin/sh\necho \"$1\" > '" << opened << "'\n";
    }
    std::filesystem::permissions(PathOf("xdg-open"), std::filesystem::perms::owner_all);
    struct SearchPath {
        std::string kept = std::getenv("PATH") ? std::getenv("PATH") : "";
        explicit SearchPath(const std::string& first) { setenv("PATH", (first + ":" + kept).c_str(), 1); }
        ~SearchPath() { setenv("PATH", kept.c_str(), 1); }
    } searchPath(PathOf(""));

    std::vector<UINT> ran;
    std::vector<UINT> enabled;
    // The large toolbar, then the standard one from its right end: its first button, a new work
    // state, drops the pictures the others need.
    for (CToolBar* bar : {&Frame()->m_largeToolBar, &Frame()->m_toolBar}) {
        std::vector<UINT> ids;
        for (int i = 0; i < bar->GetCount(); ++i)
            if (bar->GetItemID(i) != 0)
                ids.push_back(bar->GetItemID(i));
        if (bar == &Frame()->m_toolBar)
            std::reverse(ids.begin(), ids.end());
        for (UINT id : ids) {
            QWidget* button = ToolButton(*bar, id);
            ASSERT_NE(button, nullptr) << id;
            auto* toolBar = qobject_cast<QToolBar*>(bar->GetWidget());
            QAction* action = nullptr;
            for (QAction* a : toolBar->actions())
                if (toolBar->widgetForAction(a) == button)
                    action = a;
            if (action->isEnabled())
                enabled.push_back(id);
            const QMetaObject::Connection seen = QObject::connect(action, &QAction::triggered,
                                                                  [&ran, id] { ran.push_back(id); });
            EXPECT_TRUE(UserClick(button)) << id;
            QObject::disconnect(seen);
            QElapsedTimer timer; // a detailed fill holds the other commands off until it ends
            timer.start();
            while (Doc()->IsFillRunning() && timer.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    EXPECT_EQ(ran, enabled);
    // What a loaded pair of pictures always allows.
    for (UINT id :
         {ID_OPEN_IMAGES, ID_TRIM_IMAGE1, ID_TRIM_IMAGE2, ID_MOVE_DOWN, ID_MOVE_RIGHT, ID_TEST_FILL,
          ID_DETAILED_FILL, ID_SYSTEM_SETTINGS, ID_HOME_PAGE, ID_APP_ABOUT, UINT(ID_HELP), ID_SHOW_TEACHING,
          ID_SAVE_COMPOSITE, UINT(ID_FILE_SAVE), UINT(ID_FILE_OPEN), UINT(ID_FILE_NEW)})
        EXPECT_NE(std::find(ran.begin(), ran.end(), id), ran.end()) << id;
    std::ifstream address(opened);
    std::string line;
    EXPECT_TRUE(std::getline(address, line));
    EXPECT_FALSE(line.empty());
}

TEST_F(UserInputTest, OpenImagesDialogTakesTypedPathsAndItsButtons)
{
    ASSERT_TRUE(Start());
    const std::string left = WriteImage("typed-left.png", 40);
    const std::string right = WriteImage("typed-right.png", 200);
    // An emptied field is refused at OK; Cancel then leaves without a change.
    CDialog::SetModalRunner([](CDialog& dialog) {
        EXPECT_TRUE(UserType(Control(dialog, IDC_FILE1), ""));
        EXPECT_TRUE(UserClick(Control(dialog, IDOK)));
        EXPECT_TRUE(UserClick(Control(dialog, IDCANCEL)));
    });
    EXPECT_TRUE(UserClick(ToolButton(Frame()->m_largeToolBar, ID_OPEN_IMAGES)));
    EXPECT_EQ(messages, std::vector<std::string>{"ﾌｧｲﾙが選択されていません"});
    EXPECT_EQ(Doc()->m_composite, nullptr);

    // Paths typed into both fields, then Enter on the default button.
    CDialog::SetModalRunner([&](CDialog& dialog) {
        EXPECT_TRUE(UserType(Control(dialog, IDC_FILE1), QString::fromStdString(left)));
        EXPECT_TRUE(UserType(Control(dialog, IDC_FILE2), QString::fromStdString(right)));
        UserKey(Control(dialog, IDOK), Qt::Key_Return);
    });
    EXPECT_TRUE(UserClick(ToolButton(Frame()->m_largeToolBar, ID_OPEN_IMAGES)));
    EXPECT_EQ(Doc()->m_source1.m_file, left);
    EXPECT_EQ(Doc()->m_source2.m_file, right);
    EXPECT_NE(Doc()->m_composite, nullptr);
}

TEST_F(UserInputTest, TrimDialogTakesTypedColumnsThroughOkEnterAndCancel)
{
    StartWithImages();
    struct Case {
        UINT command;
        const char* typed;
        int button; // 0: Enter
        int trim1;
        int trim2;
    };
    const Case cases[] = {
        {ID_TRIM_IMAGE1, "5", IDOK, 5, 0},
        {ID_TRIM_IMAGE2, "12", 0, 5, 12},
        {ID_TRIM_IMAGE1, "9", IDCANCEL, 5, 12},
    };
    for (const Case& c : cases) {
        CDialog::SetModalRunner([&c](CDialog& dialog) {
            EXPECT_TRUE(UserType(Control(dialog, IDC_TRIM), c.typed));
            if (c.button != 0)
                EXPECT_TRUE(UserClick(Control(dialog, c.button)));
            else
                UserKey(Control(dialog, IDC_TRIM), Qt::Key_Return);
        });
        EXPECT_TRUE(UserClick(ToolButton(Frame()->m_largeToolBar, c.command))) << c.typed;
        EXPECT_EQ(Doc()->m_trim1, c.trim1) << c.typed;
        EXPECT_EQ(Doc()->m_trim2, c.trim2) << c.typed;
    }
}

TEST_F(UserInputTest, SettingsSheetTakesTypedValuesAndTheLoaderChoice)
{
    ASSERT_TRUE(Start());
    auto sheetButton = [](CPropertySheet& sheet, const char* text) -> QWidget* {
        for (auto* button : sheet.GetWidget()->findChildren<QAbstractButton*>())
            if (button->text() == QString::fromUtf8(text))
                return button;
        return nullptr;
    };
    // Typed values, the other loader by a click, the choice moved with the arrow keys and back,
    // then OK.
    CPropertySheet::SetModalRunner([&](CPropertySheet& sheet) {
        CWidgetWnd& page = *sheet.GetActivePage();
        EXPECT_TRUE(UserType(Control(page, IDC_SYS_STEP), "7"));
        EXPECT_TRUE(UserType(Control(page, IDC_SYS_HABA), "8"));
        EXPECT_TRUE(UserType(Control(page, IDC_SYS_GOSA), "9"));
        EXPECT_TRUE(UserClick(Control(page, IDC_LOAD_SUSIE)));
        EXPECT_TRUE(Checked(page, IDC_LOAD_SUSIE));
        UserKey(Control(page, IDC_LOAD_SUSIE), Qt::Key_Left);
        EXPECT_TRUE(Checked(page, IDC_LOAD_STANDARD));
        UserKey(Control(page, IDC_LOAD_SUSIE), Qt::Key_Right);
        EXPECT_TRUE(Checked(page, IDC_LOAD_SUSIE));
        EXPECT_TRUE(UserClick(sheetButton(sheet, "OK")));
    });
    EXPECT_TRUE(UserClick(ToolButton(Frame()->m_largeToolBar, ID_SYSTEM_SETTINGS)));
    EXPECT_EQ(GetProfileInt("Settings", "sys_step", 0), 7);
    EXPECT_EQ(GetProfileInt("Settings", "sys_haba", 0), 8);
    EXPECT_EQ(GetProfileInt("Settings", "sys_gosa", 0), 9);
    EXPECT_EQ(GetProfileInt("Settings", "sys_load", -1), 1);

    // The standard loader by a click, then Cancel: nothing is written.
    CPropertySheet::SetModalRunner([&](CPropertySheet& sheet) {
        CWidgetWnd& page = *sheet.GetActivePage();
        EXPECT_TRUE(UserClick(Control(page, IDC_LOAD_STANDARD)));
        EXPECT_TRUE(Checked(page, IDC_LOAD_STANDARD));
        EXPECT_TRUE(UserClick(sheetButton(sheet, "キャンセル")));
    });
    EXPECT_TRUE(UserClick(ToolButton(Frame()->m_largeToolBar, ID_SYSTEM_SETTINGS)));
    EXPECT_EQ(GetProfileInt("Settings", "sys_load", -1), 1);
}

} // namespace
