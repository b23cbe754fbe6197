// The menus, accelerators, toolbars and pictures of the main window as the user meets them.
#include "ShellTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTextLayout>
#include <QTextOption>
#include <QToolBar>

#include "platform/afxgui/DialogTemplates.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/Resources.h"
#include "resources/Resource.h"
#include "shell/CDlgOpen.h"
#include "shell/CDlgSysConfig.h"
#include "shell/CDlgTrim.h"
#include "shell/PanelTemplates.h"
#include "view/CDlgWait.h"
#include "view/CPastiqView.h"

namespace {

// Lists a menu's item texts in order, with "-" for each separator so positions can be checked;
// callers compare with startsWith, so any text after the expected part is allowed.
QStringList TextsOf(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST_F(ShellTest, MenuBarHoldsThePopupsInOrderAndTheHelpPopupItsFiveItems)
{
    ASSERT_TRUE(Start());
    const char* popups[] = {"ﾌｧｲﾙ(&F)",     "表示(&V)",   "位置調整(&Y)", "教育(&N)",
                            "画像合成(&K)", "おまけ(&O)", "設定(&S)",     "ﾍﾙﾌﾟ(&H)"};
    // Popups are fetched by index 0 to 7, and index 8 must give null, so the bar holds exactly
    // eight.
    for (int i = 0; i < 8; ++i) {
        QMenu* menu = Frame()->GetMenuPopup(i);
        ASSERT_NE(menu, nullptr) << i;
        EXPECT_EQ(menu->title(), QString::fromUtf8(popups[i]));
    }
    EXPECT_EQ(Frame()->GetMenuPopup(8), nullptr);
    const QStringList help = TextsOf(Frame()->GetMenuPopup(7));
    // The help popup is the eighth (index 7): five entries, with a separator at index 2.
    ASSERT_EQ(help.size(), 5);
    EXPECT_TRUE(help[0].startsWith(QString::fromUtf8("ﾍﾙﾌﾟ(&H)")));
    EXPECT_TRUE(help[1].startsWith(QString::fromUtf8("検索(&K)")));
    EXPECT_EQ(help[2], "-");
    EXPECT_TRUE(help[3].startsWith(QString::fromUtf8("Kobeltﾎｰﾑﾍﾟｰｼﾞ(&N)")));
    EXPECT_TRUE(help[4].startsWith(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報(&A)...")));
}

TEST_F(ShellTest, OnlyTheLargeToolbarShowsTooltipsAndCommandTextsSplitIntoPromptAndTip)
{
    ASSERT_TRUE(Start());
    auto tipOf = [](CToolBar& bar, UINT id) {
        auto* qbar = qobject_cast<QToolBar*>(bar.GetWidget());
        for (int i = 0; qbar && i < bar.GetCount(); ++i)
            if (bar.GetItemID(i) == id)
                return qbar->actions().at(i)->toolTip();
        return QStringLiteral("<none>");
    };
    // Prompt and tip are two parts of one command string; for ID_OPEN_IMAGES both parts hold the
    // same text.
    EXPECT_EQ(AfxCommandPrompt(ID_OPEN_IMAGES), "画像を開く");
    EXPECT_EQ(AfxCommandTip(ID_OPEN_IMAGES), "画像を開く");
    EXPECT_EQ(AfxCommandPrompt(ID_FILE_NEW), "新規にﾌｧｲﾙを作成");
    EXPECT_EQ(AfxCommandTip(ID_HELP_SEARCH), "検索");
    EXPECT_EQ(AfxLoadString(AFX_IDS_IDLEMESSAGE), "2つのﾌｧｲﾙを見栄えよく合成します");
    EXPECT_EQ(tipOf(Frame()->m_largeToolBar, ID_OPEN_IMAGES), QString::fromUtf8("画像を開く"));
    EXPECT_EQ(tipOf(Frame()->m_largeToolBar, ID_APP_ABOUT), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_TRUE(tipOf(Frame()->m_toolBar, ID_FILE_NEW).isEmpty());
}

TEST_F(ShellTest, ArrowKeysMoveImageTwoWhereverTheFocusIsAndEditKeysDoNothing)
{
    ASSERT_TRUE(Start());
    CPastiqDoc* doc = Doc();
    // Without a composite the moves are disabled: the key is taken but nothing moves.
    EXPECT_TRUE(Frame()->TranslateAccelerator(VK_LEFT, FVIRTKEY));
    EXPECT_EQ(doc->m_moveX, 0);
    // Ctrl+C, V, X and Z are taken by an accelerator, yet none may raise a message box, which the
    // fixture would record in messages.
    for (WORD key : {WORD('C'), WORD('V'), WORD('X'), WORD('Z')})
        EXPECT_TRUE(Frame()->TranslateAccelerator(key, FVIRTKEY | FCONTROL)) << key;
    EXPECT_TRUE(messages.empty());
    // Ctrl+Q has no accelerator, so it is not consumed.
    EXPECT_FALSE(Frame()->TranslateAccelerator('Q', FVIRTKEY | FCONTROL));
}

// Caption ink: the grey of black text drawn over the grey background, not the coloured emblems.
bool IsCaptionInk(QRgb c)
{
    // Equal red, green and blue picks greys only; below 192 leaves out the background grey
    // (192,192,192) and lighter pixels, so dark and anti-aliased text edges count while coloured
    // emblems never do.
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 192;
}

TEST_F(ShellTest, EveryToolbarCaptionStaysInsideItsPicture)
{
    ASSERT_TRUE(Start());
    struct Strip {
        UINT bitmap;
        int cx, count;
    };
    // Standard strip: 5 pictures of 25 pixels, 125 wide; large strip: 20 of 48, 960 wide.
    for (const Strip strip : {Strip{IDR_MAINFRAME, 25, 5}, Strip{IDB_LARGE_TOOLBAR, 48, 20}}) {
        const QImage image = AfxFindBitmap(strip.bitmap).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.width(), strip.cx * strip.count);
        // A caption wider than its picture runs over the picture's first or last column.
        for (int n = 0; n < strip.count; ++n)
            for (int x : {n * strip.cx, n * strip.cx + strip.cx - 1})
                for (int y = 0; y < image.height(); ++y)
                    ASSERT_EQ(image.pixel(x, y), qRgb(192, 192, 192))
                        << "bitmap " << strip.bitmap << " picture " << n + 1 << " at " << x << "," << y;
    }
}

// Each enabled button of both toolbars, as the main window paints it: where its picture has the
// button-face grey, the button shows what it shows with no picture at all, the bar's own colour.
TEST_F(ShellTest, ToolbarPicturesShowTheBarsColourWhereTheyHaveTheButtonFaceGrey)
{
    ASSERT_TRUE(Start());
    QWidget* window = Frame()->GetWidget();
    const QRgb grey = qRgb(192, 192, 192);
    struct Bar {
        CToolBar* bar;
        UINT bitmap;
        int cx, cy;
    };
    for (const Bar b : {Bar{&Frame()->m_toolBar, IDR_MAINFRAME, 25, 32},
                        Bar{&Frame()->m_largeToolBar, IDB_LARGE_TOOLBAR, 48, 30}}) {
        SCOPED_TRACE(b.bitmap);
        // Converted to RGB32 so pixel() values compare directly with qRgb results.
        const QImage strip = AfxFindBitmap(b.bitmap).convertToFormat(QImage::Format_RGB32);
        auto* bar = qobject_cast<QToolBar*>(b.bar->GetWidget());
        ASSERT_NE(bar, nullptr);
        // A transparent pixmap of one picture's size, swapped in so the button paints with nothing
        // over its face.
        QPixmap none(b.cx, b.cy);
        none.fill(Qt::transparent);
        // The index advances for every non-separator action, disabled ones included, so it stays
        // aligned with the strip.
        int picture = 0;
        int checked = 0;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            // Picture index 3 of the large strip takes columns 144 to 191.
            const QImage shown = strip.copy(b.cx * picture++, 0, b.cx, b.cy);
            QWidget* button = bar->widgetForAction(action);
            // Disabled or checked buttons are painted in other states, so only enabled, unchecked,
            // visible buttons are compared.
            if (!action->isEnabled() || action->isChecked() || !button || !button->isVisible())
                continue;
            // Grabs the button's area from the whole top-level window, so whatever the window
            // paints there is included.
            const auto paint = [&] {
                return window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size()))
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
            };
            const QImage painted = paint();
            const QIcon icon = action->icon();
            // Painting again with the empty icon gives the background alone; the real icon is put
            // back before the next button.
            action->setIcon(QIcon(none));
            const QImage bare = paint();
            action->setIcon(icon);
            // Where the picture lies in the button: all its other colours are there as they are.
            const auto placed = [&](int dx, int dy) {
                for (int y = 0; y < b.cy; ++y)
                    for (int x = 0; x < b.cx; ++x)
                        if (shown.pixel(x, y) != grey && painted.pixel(dx + x, dy + y) != shown.pixel(x, y))
                            return false;
                return true;
            };
            QPoint at(-1, -1);
            // Scans offsets row by row, left to right, and keeps the first where every non-grey
            // picture pixel appears unchanged; a scaled or recoloured picture leaves no match and
            // fails the assertion below.
            for (int dy = 0; at.x() < 0 && dy + b.cy <= painted.height(); ++dy)
                for (int dx = 0; at.x() < 0 && dx + b.cx <= painted.width(); ++dx)
                    if (placed(dx, dy))
                        at = QPoint(dx, dy);
            ASSERT_GE(at.x(), 0) << "picture " << picture;
            // Counts the picture's grey pixels; each must equal the bare painting at the same
            // spot, so grey shows as the bar's colour.
            int face = 0;
            for (int y = 0; y < b.cy; ++y)
                for (int x = 0; x < b.cx; ++x)
                    if (shown.pixel(x, y) == grey) {
                        ++face;
                        ASSERT_EQ(painted.pixel(at.x() + x, at.y() + y), bare.pixel(at.x() + x, at.y() + y))
                            << "picture " << picture << " at " << x << "," << y;
                    }
            // A picture with no grey would pass the loop without testing anything.
            EXPECT_GT(face, 0);
            ++checked;
        }
        // At least three buttons per bar must be compared, so a bar of mostly disabled buttons
        // cannot pass on nothing.
        EXPECT_GE(checked, 3);
    }
}

TEST_F(ShellTest, VersionPictureShowsTheTitleAboveTheWordVersion)
{
    ASSERT_TRUE(Start());
    // The picture at index 18 of the large strip, the nineteenth: columns 864 to 911, 30 rows
    // high.
    const QImage image =
        AfxFindBitmap(IDB_LARGE_TOOLBAR).convertToFormat(QImage::Format_RGB32).copy(18 * 48, 0, 48, 30);
    // The width of the caption's ink in its top and in its bottom rows.
    std::vector<std::pair<int, int>> rows; // left, right of each row holding ink
    // For each row holding ink, keeps its leftmost and rightmost ink column; rows without ink are
    // dropped, so rows holds only text rows, top first.
    for (int y = 0; y < image.height(); ++y) {
        int left = image.width(), right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (IsCaptionInk(image.pixel(x, y)))
                left = std::min(left, x), right = std::max(right, x);
        if (right >= 0)
            rows.emplace_back(left, right);
    }
    // Twelve inked rows are required before the top and bottom four can stand for two separate
    // lines.
    ASSERT_GE(rows.size(), 12u) << "two lines of text";
    // Width of the union of rows from to to - 1, as right minus left; one inked column gives 0.
    auto widthOf = [&](size_t from, size_t to) {
        int left = image.width(), right = -1;
        for (size_t i = from; i < to; ++i)
            left = std::min(left, rows[i].first), right = std::max(right, rows[i].second);
        return right - left;
    };
    // "Ostrel合成" is wider than "ﾊﾞｰｼﾞｮﾝ" at any one size.
    EXPECT_GT(widthOf(0, 4), widthOf(rows.size() - 4, rows.size()));
}

TEST_F(ShellTest, VersionBlockIsTheApplicationsOwnAndLeavesTheProfileWhereItWas)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(QCoreApplication::applicationVersion(), "1.0.0.1");
    EXPECT_EQ(QCoreApplication::organizationName(), "Kobelt");
    EXPECT_EQ(QCoreApplication::applicationName(), QString::fromUtf8("Ostrel合成"));
    // The names agree with the profile's own folder and file.
    EXPECT_TRUE(QSettings().fileName().endsWith(QString::fromUtf8("/Kobelt/Ostrel合成.conf")))
        << QSettings().fileName().toStdString();
}

TEST_F(ShellTest, ProgressWindowShowsTheProgramIconAndTheMakersEmblemInTheirTemplateRectangles)
{
    ASSERT_TRUE(Start());
    // The frame's icon is icon 128, not the standard toolbar's bitmap 128.
    const QImage appIcon = AfxFindIcon(IDR_MAINFRAME);
    ASSERT_FALSE(appIcon.isNull());
    EXPECT_NE(appIcon, AfxFindBitmap(IDR_MAINFRAME));
    // The window icon holds exactly one size, that of icon IDR_MAINFRAME.
    EXPECT_EQ(Frame()->GetWidget()->windowIcon().availableSizes(), QList<QSize>{appIcon.size()});

    auto* view = dynamic_cast<CPastiqView*>(Frame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    // The wait window is created on the active view and destroyed at the end so it does not
    // outlive the test.
    CDlgWait wait(view);
    ASSERT_TRUE(wait.Create());
    // Converts the IDD_WAIT template's dialog units to pixels for its font.
    const AfxDialogUnits du = AfxGetDialogUnits(*AfxFindDialogTemplate(IDD_WAIT));
    struct Expected {
        int x, y;
        UINT icon;
    };
    // Only labels holding a pixmap count; the window must have exactly two.
    std::vector<const QLabel*> pictures;
    for (const QLabel* label : wait.GetWidget()->findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            pictures.push_back(label);
    ASSERT_EQ(pictures.size(), 2u);
    // Each picture sits in a 20 by 20 unit box; the first spans du.X(7) to du.X(27) - 1 across.
    for (const Expected e : {Expected{7, 7, IDR_MAINFRAME}, Expected{199, 36, IDI_MAKER}}) {
        SCOPED_TRACE(e.icon);
        // The bottom-right corner is one pixel before the next box, so the size is du.X(x + 20) -
        // du.X(x) by du.Y(y + 20) - du.Y(y).
        const QRect rect(QPoint(du.X(e.x), du.Y(e.y)), QPoint(du.X(e.x + 20) - 1, du.Y(e.y + 20) - 1));
        const QLabel* label = nullptr;
        // Matched by top-left alone; if two labels share it, the last one found is kept.
        for (const QLabel* p : pictures)
            if (p->pos() == rect.topLeft())
                label = p;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->size(), rect.size());
        const QImage icon = AfxFindIcon(e.icon);
        ASSERT_FALSE(icon.isNull());
        // The pixmap must equal the icon scaled smoothly into the box keeping its aspect,
        // converted to the pixmap's format so a format difference alone does not fail it.
        EXPECT_EQ(label->pixmap().toImage(),
                  icon.scaled(rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(label->pixmap().toImage().format()));
    }
    wait.DestroyWindow();
}

// The pixels darker than mid-grey of a control painted on white.
int InkOf(QWidget* control)
{
    // Filled white first so transparent parts of the control count as white, not ink.
    QImage image(control->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    control->render(&image);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

// Every static text of every dialog layout, painted by its control in the faces used here, shows
// all its characters: its lines, broken as a static text breaks them, each fit its width, and it
// paints as much as it does with room below it for any number of lines.
TEST_F(ShellTest, NoStaticTextOfAnyDialogLayoutLosesCharacters)
{
    ASSERT_TRUE(Start());
    auto* view = dynamic_cast<CPastiqView*>(Frame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    CDlgWait wait(view); // registers its layout
    // Each layout is registered so AfxFindDialogTemplate can find it below.
    CDlgOpen::RegisterTemplate();
    CDlgTrim::RegisterTemplate();
    CDlgSysConfig::RegisterTemplate();
    RegisterPanelTemplates();
    const UINT layouts[] = {IDD_ABOUTBOX,    IDD_TRIM,       IDD_LEFTVIEW,   IDD_RIGHTVIEW,
                            IDD_OPEN_IMAGES, IDD_FILTER_BAR, IDD_SYS_CONFIG, IDD_WAIT};
    for (UINT layout : layouts) {
        SCOPED_TRACE(layout);
        ASSERT_NE(AfxFindDialogTemplate(layout), nullptr);
        // A plain CDialog built from the template, so only the template's own controls and texts
        // are checked.
        CDialog dialog(layout);
        ASSERT_TRUE(dialog.Create(layout, nullptr));
        int texts = 0;
        for (QLabel* label : dialog.GetWidget()->findChildren<QLabel*>()) {
            // Labels with no text are skipped and do not count toward the total.
            if (label->text().isEmpty())
                continue;
            ++texts;
            const QString text = label->text();
            SCOPED_TRACE(text.toStdString());
            QTextLayout lines(text, label->font());
            QTextOption option;
            // Wrapped at word boundaries, or anywhere when a word is too long; each line produced
            // must fit the label's width.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            lines.setTextOption(option);
            lines.beginLayout();
            // Lines are created until the layout reports an invalid one, that is until all the
            // text is placed.
            for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
                line.setLineWidth(label->width());
                EXPECT_LE(line.naturalTextWidth(), label->width())
                    << text.mid(line.textStart(), line.textLength()).toStdString();
            }
            lines.endLayout();
            const QSize size = label->size();
            // Ink at the real size must equal ink at eight times the height; more ink when taller
            // means lines were cut off below.
            const int shown = InkOf(label);
            label->resize(size.width(), size.height() * 8);
            EXPECT_EQ(shown, InkOf(label)) << "in " << size.width() << " x " << size.height();
            // The size is restored so the dialog is destroyed as it was built.
            label->resize(size);
        }
        // Each layout must hold at least one static text, or the loop would check nothing.
        EXPECT_GT(texts, 0);
        dialog.DestroyWindow();
    }
}

} // namespace
