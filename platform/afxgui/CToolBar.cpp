/*
 * Builds a toolbar on a QToolBar. CreateEx makes and docks the bar, LoadToolBar fills it from a
 * toolbar resource with one action per command id and a separator for each 0, and
 * SetButtonPictures cuts the button pictures from a bitmap strip. Each action stores its command
 * id in a dynamic property, which ApplyTips, OnUpdateCmdUI and GetItemID read back through
 * commandOf. A triggered action sends WM_COMMAND with CN_COMMAND to the docking frame, and a FlyBy
 * filter on each button puts the prompt in the frame's status text while the pointer is over it.
 */
#include "platform/afxgui/CToolBar.h"

#include <QAction>
#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/CFrameWnd.h"
#include "platform/afxgui/Resources.h"

namespace {

// Name of the dynamic property that holds an action's command id.
const char kCommandId[] = "afxCommandId";

// The button-face grey of toolbar pictures: it stands for the bar's own colour, so the bar shows
// through wherever a picture has it.
constexpr COLORREF kButtonFace = RGB(192, 192, 192);

UINT commandOf(const QAction* action)
{
    // Separators give 0, and so does an action without the property, because toUInt of an empty
    // QVariant is 0.
    return action->isSeparator() ? 0 : action->property(kCommandId).toUInt();
}

// Status prompts while the pointer is on a button of a fly-by bar.
class FlyBy : public QObject {
public:
    // Holds the toolbar weakly through its m_self, so the filter never keeps it alive.
    FlyBy(std::weak_ptr<CToolBar*> bar, UINT id) : m_bar(std::move(bar)), m_id(id) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Once the toolbar object is gone the lock fails and the filter does nothing, even though
        // its button can still get events.
        const std::shared_ptr<CToolBar*> alive = m_bar.lock();
        if (!alive)
            return false;
        CToolBar* bar = *alive;
        // The style is checked on every event, so switching CBRS_FLYBY on or off takes effect
        // without reloading the buttons.
        if (!(bar->GetBarStyle() & CBRS_FLYBY) || !bar->GetDockingFrame())
            return false;
        if (event->type() == QEvent::Enter)
            bar->GetDockingFrame()->SetMessageText(m_id);
        else if (event->type() == QEvent::Leave)
            bar->GetDockingFrame()->SetMessageText(AFX_IDS_IDLEMESSAGE);
        // Returning false lets the button handle the event as usual.
        return false;
    }

private:
    std::weak_ptr<CToolBar*> m_bar;
    UINT m_id;
};

} // namespace

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
END_MESSAGE_MAP()

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

QToolBar* CToolBar::Bar() const
{
    return qobject_cast<QToolBar*>(GetWidget());
}

BOOL CToolBar::Create(CWidgetWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // CreateEx ignores the control style and the borders, so Create only fills them in.
    return CreateEx(pParentWnd, 0, dwStyle, RECT{}, nID);
}

BOOL CToolBar::CreateEx(CWidgetWnd* pParentWnd, DWORD, DWORD dwStyle, RECT, UINT nID)
{
    // Fails when the bar already exists or the parent has no widget.
    if (GetWidget() || !pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    auto* bar = new QToolBar(pParentWnd->GetWidget());
    bar->setMovable(false);
    bar->setFloatable(false);
    AttachWidget(bar);
    SetDlgCtrlID(nID);
    m_dwStyle = dwStyle;
    if (auto* window = qobject_cast<QMainWindow*>(pParentWnd->GetWidget()))
        window->addToolBar(DockAreaOf(dwStyle), bar);
    bar->setVisible((dwStyle & WS_VISIBLE) != 0);
    AttachToFrame(pParentWnd);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    QToolBar* bar = Bar();
    const AfxToolBarResource* resource = AfxFindToolBar(nIDResource);
    if (!bar || !resource)
        return FALSE;
    // Clearing first makes a second load replace the buttons instead of adding to them.
    bar->clear();
    bar->setIconSize(QSize(resource->cx, resource->cy));
    for (UINT id : resource->ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = bar->addAction(QString());
        action->setProperty(kCommandId, id);
        // The frame is looked up at click time, and the connection lives as long as the bar widget
        // because bar is its context.
        QObject::connect(action, &QAction::triggered, bar, [this, id] {
            if (CFrameWnd* frame = GetDockingFrame())
                frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, CN_COMMAND), 0);
        });
        // The button widget exists only once the action is on the bar. The filter is parented to
        // the button, so it is deleted with it.
        if (QWidget* button = bar->widgetForAction(action)) {
            auto* flyBy = new FlyBy(m_self, id);
            flyBy->setParent(button);
            button->installEventFilter(flyBy);
        }
    }
    // Without a bitmap the buttons stay without pictures, and the load still succeeds.
    const QImage strip = AfxFindBitmap(nIDResource);
    if (!strip.isNull())
        SetButtonPictures(strip, resource->cx, resource->cy, kButtonFace);
    // Tooltips go on after every action has its id, because ApplyTips reads the ids.
    ApplyTips();
    return TRUE;
}

BOOL CToolBar::SetButtonPictures(const QImage& strip, int cx, int cy, COLORREF maskColor)
{
    QToolBar* bar = Bar();
    if (!bar || strip.isNull() || cx <= 0 || cy <= 0)
        return FALSE;
    bar->setIconSize(QSize(cx, cy));
    int picture = 0;
    // Pictures are handed out in action order with separators skipped: with cx 16, the third
    // button gets strip columns 32 to 47.
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        QPixmap pixmap = QPixmap::fromImage(strip.copy(picture * cx, 0, cx, cy));
        // With CLR_NONE no mask is made and the whole picture stays opaque.
        if (maskColor != CLR_NONE) {
            const QColor mask(GetRValue(maskColor), GetGValue(maskColor), GetBValue(maskColor));
            // MaskInColor makes exactly the pixels of the mask colour transparent, so the bar
            // shows through them.
            pixmap.setMask(pixmap.createMaskFromColor(mask, Qt::MaskInColor));
        }
        action->setIcon(QIcon(pixmap));
        ++picture;
    }
    return TRUE;
}

void CToolBar::SetBarStyle(DWORD dwStyle)
{
    CControlBar::SetBarStyle(dwStyle);
    // The new style may add or drop CBRS_TOOLTIPS, so the tips are redone after the base has
    // stored it.
    ApplyTips();
}

void CToolBar::ApplyTips()
{
    QToolBar* bar = Bar();
    if (!bar)
        return;
    for (QAction* action : bar->actions()) {
        const UINT id = commandOf(action);
        if (id == 0)
            continue;
        // A tooltip only with CBRS_TOOLTIPS; the buttons have no text, so without one none shows.
        action->setToolTip((m_dwStyle & CBRS_TOOLTIPS) ? QString::fromUtf8(AfxCommandTip(id).c_str()) : QString());
    }
}

void CToolBar::SetWindowText(const char* text)
{
    if (QToolBar* bar = Bar())
        bar->setWindowTitle(QString::fromUtf8(text ? text : ""));
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    QToolBar* bar = Bar();
    if (!bar)
        return;
    const QList<QAction*> actions = bar->actions();
    for (QAction* action : actions) {
        const UINT id = commandOf(action);
        if (id == 0)
            continue;
        // One CCmdUI per button, pointing at its action so that DoUpdate can enable, disable or
        // press that button; separators are skipped.
        CCmdUI state;
        state.m_nID = id;
        state.m_pAction = action;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

int CToolBar::GetCount() const
{
    QToolBar* bar = Bar();
    // Separators count as well, because each one is an action.
    return bar ? static_cast<int>(bar->actions().size()) : 0;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    QToolBar* bar = Bar();
    // An out-of-range index gives 0, the same value as a separator.
    if (!bar || nIndex < 0 || nIndex >= bar->actions().size())
        return 0;
    return commandOf(bar->actions().at(nIndex));
}
