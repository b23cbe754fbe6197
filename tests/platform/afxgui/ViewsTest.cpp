// Views: painting through a device context on the window's surface, mouse handlers with
// client points and flags, cursors, the scroll view's sizes, positions and logical points, and the
// form view's controls.
#include "AfxGuiTestSupport.h"

#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "common/UserInput.h"
#include "platform/afxgui/CClientDC.h"
#include "platform/afxgui/CDataExchange.h"
#include "platform/afxgui/CFormView.h"
#include "platform/afxgui/CScrollView.h"
#include "platform/afxgui/Cursors.h"
#include "platform/afxgui/DialogTemplates.h"
#include "platform/afxgui/ScrollCodes.h"

namespace {

// Id under which the cursor test registers a bitmap cursor; OnMouseMove below looks the cursor up
// by this id.
constexpr UINT IDC_CURSOR_TEST = 176;

// Records how often OnDraw runs and every click and move its handlers receive, so the tests can
// check what reached the view and in what order.
class CPaintView : public CScrollView {
public:
    void OnDraw(CDC* pDC) override
    {
        ++m_draws;
        // One red pixel at (3, 4) marks OnDraw's output, apart from the client-DC pixel the first
        // test draws at (10, 10).
        pDC->SetPixel(3, 4, RGB(255, 0, 0));
    }
    void OnLButtonDown(UINT nFlags, CPoint point) override
    {
        m_clicks.push_back({nFlags, point});
        // The click is recorded first and then handed to the base class, so the scroll view's own
        // handling still runs.
        CScrollView::OnLButtonDown(nFlags, point);
    }
    void OnMouseMove(UINT, CPoint point) override
    {
        m_moves.push_back(point);
        // Only points left of x = 50 set a cursor; moving to (20, 20) and then (150, 20) shows
        // that a set cursor lasts only until the next move, which falls back to the arrow.
        if (point.x < 50)
            SetCursor(AfxFindCursor(IDC_CURSOR_TEST));
    }

    int m_draws = 0;
    std::vector<CPoint> m_moves;
    std::vector<std::pair<UINT, CPoint>> m_clicks;
};

class ViewsTest : public AfxGuiTest {
protected:
    void SetUp() override
    {
        AfxGuiTest::SetUp();
        // A 200 x 100 pane; showing it and processing pending events lets it be shown before any
        // test reads pixels or sizes.
        ASSERT_TRUE(
            m_view.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, AFX_IDW_PANE_FIRST));
        m_view.GetWidget()->show();
        QCoreApplication::processEvents();
    }
    QImage Shown() { return m_view.GetWidget()->grab().toImage(); }

    CPaintView m_view;
};

TEST_F(ViewsTest, PaintingRunsOnDrawOnlyWhenInvalidatedAndKeepsClientDrawingUntilThen)
{
    m_view.GetWidget()->repaint();
    // The repaint just forced gives the baseline count; the later steps compare against it.
    const int draws = m_view.m_draws;
    EXPECT_GE(draws, 1);
    EXPECT_EQ(Shown().pixelColor(3, 4), QColor(255, 0, 0));
    EXPECT_EQ(Shown().pixelColor(10, 10), QColor(255, 255, 255));

    {
        CClientDC dc(&m_view);
        dc.SetPixel(10, 10, RGB(0, 0, 255));
    }
    m_view.GetWidget()->repaint();
    EXPECT_EQ(m_view.m_draws, draws);
    EXPECT_EQ(Shown().pixelColor(10, 10), QColor(0, 0, 255));

    // Only an invalidation makes the next update call OnDraw, exactly once, and that erases the
    // client-DC pixel back to white.
    m_view.Invalidate();
    m_view.UpdateWindow();
    EXPECT_EQ(m_view.m_draws, draws + 1);
    EXPECT_EQ(Shown().pixelColor(10, 10), QColor(255, 255, 255)); // erased, then drawn again
}

TEST_F(ViewsTest, MouseHandlersGetClientPointsAndFlagsAndCursorsLastUntilTheNextMove)
{
    QTest::mouseClick(m_view.GetWidget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(12, 34));
    ASSERT_EQ(m_view.m_clicks.size(), 1u);
    // A left click with Shift held arrives as MK_LBUTTON | MK_SHIFT, at the same client point it
    // was made at.
    EXPECT_EQ(m_view.m_clicks[0].first, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(m_view.m_clicks[0].second, CPoint(12, 34));

    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    // The cursor must be registered before the move, or AfxFindCursor has nothing to give the
    // handler; the hot spot is (0, 0).
    AfxRegisterCursor(IDC_CURSOR_TEST, picture, 0, 0);
    QTest::mouseMove(m_view.GetWidget(), QPoint(20, 20));
    EXPECT_EQ(m_view.GetWidget()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseMove(m_view.GetWidget(), QPoint(150, 20)); // the handler sets none here
    EXPECT_EQ(m_view.GetWidget()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(m_view.m_moves, (std::vector<CPoint>{CPoint(20, 20), CPoint(150, 20)}));
    EXPECT_EQ(AfxFindCursor(9999), nullptr);
}

TEST_F(ViewsTest, ScrollSizesShowTheBarsAndScrollPositionsMapClientToLogicalPoints)
{
    m_view.SetScrollSizes(MM_TEXT, SIZE{1000, 500}, SIZE{500, 250}, SIZE{20, 10});
    RECT client;
    m_view.GetClientRect(&client);
    EXPECT_LT(client.right, 200);
    EXPECT_LT(client.bottom, 100);
    EXPECT_EQ(m_view.GetTotalSize().cx, 1000);

    // Positions are clamped to total size minus client size.
    EXPECT_EQ(m_view.SetScrollPos(SB_VERT, 9999), 0);
    // SetScrollPos returned 0, the previous position; with client height h, 9999 is clamped to 500
    // - h.
    EXPECT_EQ(m_view.GetScrollPos(SB_VERT), 500 - client.bottom);
    m_view.ScrollToPosition(POINT{-5, 30});
    EXPECT_EQ(m_view.GetScrollPosition(), CPoint(0, 30));
    m_view.ScrollToPosition(POINT{120, 40});
    // Client (5, 6) plus scroll position (120, 40) gives logical (125, 46).
    EXPECT_EQ(m_view.ClientToLogical(POINT{5, 6}), CPoint(125, 46));

    // A total size that fits hides the bars and brings the position back to 0.
    m_view.SetScrollSizes(MM_TEXT, SIZE{100, 50});
    m_view.GetClientRect(&client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    EXPECT_EQ(m_view.GetScrollPosition(), CPoint(0, 0));
}

constexpr UINT IDD_FORM = 320;
constexpr int IDC_VALUE = 1007;
constexpr int IDC_BUTTON = 1018;

class CTestForm : public CFormView {
public:
    CTestForm() : CFormView(IDD_FORM) {}
    // The exchange moves m_value into the edit at initial update, and back out of the edit when
    // UpdateData(TRUE) is called.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_VALUE, m_value); }
    afx_msg void OnChangeValue() { CallLog().push_back("form:change " + GetDlgItem(IDC_VALUE)->GetWindowText()); }
    afx_msg void OnButton() { CallLog().push_back("form:button"); }

    int m_value = 7;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestForm, CFormView)
    ON_EN_CHANGE(IDC_VALUE, &CTestForm::OnChangeValue)
    ON_BN_CLICKED(IDC_BUTTON, &CTestForm::OnButton)
END_MESSAGE_MAP()

TEST_F(ViewsTest, AFormViewShowsItsFieldsAtItsInitialUpdateAndReportsOnlyTheUsersEdits)
{
    // A 150 x 60 template with the edit and the button, registered under IDD_FORM before the form
    // is created from it.
    AfxRegisterDialogTemplate(IDD_FORM,
                              {"",
                               150,
                               60,
                               "ＭＳ Ｐゴシック",
                               9,
                               {{AfxDialogItem::Edit, IDC_VALUE, 10, 10, 40, 14, "", WS_BORDER | WS_TABSTOP},
                                {AfxDialogItem::PushButton, IDC_BUTTON, 60, 10, 27, 14, "RGB", WS_TABSTOP}}});
    CTestForm form;
    ASSERT_TRUE(form.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 300, 120}, nullptr, AFX_IDW_PANE_FIRST));
    form.OnInitialUpdate();
    CWidgetWnd* edit = form.GetDlgItem(IDC_VALUE);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWindowText(), "7");
    EXPECT_TRUE(CallLog().empty()); // the exchange's own text is no edit

    form.GetWidget()->show();
    // The click places the caret after "7", so the key that follows makes the text "73".
    EXPECT_TRUE(UserClick(edit->GetWidget())); // the caret goes after the text
    UserKey(edit->GetWidget(), Qt::Key_3);
    EXPECT_TRUE(UserClick(form.GetDlgItem(IDC_BUTTON)->GetWidget()));
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"form:change 73", "form:button"}));
    ASSERT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.m_value, 73);
}

} // namespace

namespace {

// Each horizontal notification is recorded with the position at that moment; m_scrolls decides
// whether the base handling, which does the moving, runs at all.
class CScrollNotifiedView : public CScrollView {
public:
    void OnDraw(CDC*) override {}
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override
    {
        m_notes.push_back({nSBCode, GetScrollPos(SB_HORZ)});
        // The bar belongs to the view itself, so no scroll-bar control is passed.
        EXPECT_EQ(pScrollBar, nullptr);
        if (m_scrolls)
            CScrollView::OnHScroll(nSBCode, nPos, pScrollBar);
    }
    std::vector<std::pair<UINT, int>> m_notes;
    bool m_scrolls = true;
};

TEST_F(AfxGuiTest, AScrollViewsOwnBarMovesByTheViewsScrollHandlingAndTheProgramsMovesTellNothing)
{
    CScrollNotifiedView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, AFX_IDW_PANE_FIRST));
    view.GetWidget()->show();
    view.SetScrollSizes(MM_TEXT, SIZE{1000, 50}, SIZE{100, 50}, SIZE{10, 5});
    view.SetScrollPos(SB_HORZ, 30);
    EXPECT_TRUE(view.m_notes.empty());
    auto* bar = view.GetWidget()->findChildren<QScrollBar*>().front();
    ASSERT_EQ(bar->orientation(), Qt::Horizontal);
    // The view hears of the action before anything moved; its handling moves by a line, a page
    // or to where the thumb is dragged.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The line step is noted at 30, before anything moves; the end-scroll note then sees 30 + 10 =
    // 40.
    EXPECT_EQ(view.m_notes, (std::vector<std::pair<UINT, int>>{{SB_LINEDOWN, 30}, {SB_ENDSCROLL, 40}}));
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    // A page back from 40 by 100 is clamped to 0.
    EXPECT_EQ(view.GetScrollPos(SB_HORZ), 0);
    bar->setSliderPosition(700);
    // The thumb-track note still sees 0; only the base handling then moves the view to 700.
    EXPECT_EQ(view.m_notes.back(), (std::pair<UINT, int>{SB_THUMBTRACK, 0}));
    EXPECT_EQ(view.GetScrollPos(SB_HORZ), 700);
    EXPECT_EQ(bar->value(), 700);

    // A view that does not hand the notifications on does not scroll.
    view.m_scrolls = false;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->setSliderPosition(100);
    // With the handling withheld, neither the line step nor the drag moves the view, and the bar's
    // slider is put back to 700.
    EXPECT_EQ(view.GetScrollPos(SB_HORZ), 700);
    EXPECT_EQ(bar->sliderPosition(), 700);
}

} // namespace
