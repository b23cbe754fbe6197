// The progress window of a detailed fill operated as a user does: its stop button clicked at its
// centre through the window, Esc typed into it and its close box.
#include "ViewTestSupport.h"

#include "common/UserInput.h"

namespace {

class ProgressWindowInputTest : public ViewTest {};

TEST_F(ProgressWindowInputTest, StopButtonAndEscAskToStopUntilTheButtonIsDisabled)
{
    OpenBoth(4);
    CWinThread running;
    ShowProgressOfAFill(running);
    QWidget* stop = view->m_dlgWait->GetDlgItem(IDCANCEL)->GetWidget();
    // A click on the progress bar takes no focus.
    QWidget* bar = view->m_dlgWait->GetDlgItem(IDC_WAIT_PROGRESS)->GetWidget();
    EXPECT_TRUE(UserClick(bar));
    EXPECT_NE(bar->window()->focusWidget(), bar);

    enum Way { Click, Esc, CloseBox };
    struct Case {
        int percent;
        Way way;
        int cancel;
    };
    // Above 80 % the button is disabled for good: no way asks any more.
    const Case cases[] = {{7, Click, 1}, {7, Esc, 1},       {7, CloseBox, 1}, {81, Click, 0},
                          {81, Esc, 0},  {81, CloseBox, 0}, {60, Click, 0}};
    for (const Case& c : cases) {
        doc->m_gapFillParam.m_cancel.store(0);
        int percent = c.percent;
        view->OnGapFillProgress(reinterpret_cast<WPARAM>(&percent), 0);
        if (c.way == Click)
            EXPECT_TRUE(UserClick(stop)) << c.percent;
        else if (c.way == Esc)
            UserKey(stop, Qt::Key_Escape);
        else
            stop->window()->windowHandle()->close(); // what the window manager's close box sends
        EXPECT_EQ(doc->m_gapFillParam.m_cancel.load(), c.cancel) << c.percent << " way " << c.way;
        ASSERT_TRUE(stop->isVisible());
    }
    doc->m_gapFillThread = nullptr;
}

} // namespace
