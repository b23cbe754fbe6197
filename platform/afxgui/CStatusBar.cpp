/*
 * Shows a status bar as a QStatusBar holding one clipping box, whose horizontal layout carries one
 * QLabel per pane. Create builds the bar and the box and must run before SetIndicators, which
 * builds the panes. Each pane's id, style and width live in m_panes, and ApplyPane turns them into
 * its label's frame, shadow, enabled state, minimum width and stretch. m_panes and the layout keep
 * the same order, so a pane's index in the vector is also its position in the layout.
 */
#include "platform/afxgui/CStatusBar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>

#include "platform/afxgui/AfxClipBox.h"
#include "platform/afxgui/CFrameWnd.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
END_MESSAGE_MAP()

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWidgetWnd* parent, DWORD dwStyle, UINT nID)
{
    // Fails without a parent widget, and also when this bar already has a widget, so a second
    // Create leaves the first bar as it was.
    if (!parent || !parent->GetWidget() || GetWidget())
        return FALSE;
    auto* bar = new QStatusBar(parent->GetWidget());
    bar->setSizeGripEnabled(false);
    // The panes sit side by side at their widths; a frame narrower than they need cuts them off
    // at its right edge.
    m_panesBox = new QWidget;
    auto* layout = new QHBoxLayout(m_panesBox);
    layout->setContentsMargins(0, 0, 0, 0);
    // The clip box gets stretch 1, so it takes the bar's whole width and the panes are laid out
    // inside it.
    bar->addWidget(new AfxClipBox(m_panesBox, bar), 1);
    AttachWidget(bar);
    SetDlgCtrlID(nID);
    m_dwStyle = dwStyle;
    // Only a QMainWindow parent takes the bar as its status bar; any other parent simply owns it
    // as a child widget.
    if (auto* window = qobject_cast<QMainWindow*>(parent->GetWidget()))
        window->setStatusBar(bar);
    bar->setVisible((dwStyle & WS_VISIBLE) != 0);
    AttachToFrame(parent);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    auto* bar = static_cast<QStatusBar*>(GetWidget());
    if (!bar || nIDCount < 0)
        return FALSE;
    // The old labels are deleted before the vector is cleared, so calling again replaces the panes
    // instead of adding to them.
    for (Pane& pane : m_panes)
        delete pane.label;
    m_panes.clear();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Each pane starts at a quarter of the primary screen's width, e.g. 480 on a 1920-pixel
    // screen, or 256 when there is no screen.
    const int quarter = screen ? screen->geometry().width() / 4 : 256;
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        // A null array gives every pane ID_SEPARATOR, while nIDCount still sets how many panes
        // there are.
        pane.id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        pane.width = quarter;
        pane.label = new QLabel(m_panesBox);
        m_panesBox->layout()->addWidget(pane.label);
        m_panes.push_back(pane);
        // ApplyPane gets back() rather than the local copy, because it finds the layout index from
        // the pane's address inside m_panes.
        ApplyPane(m_panes.back());
    }
    return TRUE;
}

void CStatusBar::ApplyPane(Pane& pane)
{
    // The width is only a minimum, so a stretching pane can grow past it.
    pane.label->setMinimumWidth(pane.width);
    pane.label->setFrameShape((pane.style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel);
    pane.label->setFrameShadow((pane.style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken);
    pane.label->setEnabled((pane.style & SBPS_DISABLED) == 0);
    // Re-adding a widget keeps its place and updates its stretch.
    if (auto* layout = m_panesBox ? qobject_cast<QHBoxLayout*>(m_panesBox->layout()) : nullptr) {
        layout->removeWidget(pane.label);
        // The pane must be an element of m_panes: e.g. the third element gives 2 and is put back
        // at layout position 2.
        const int index = static_cast<int>(&pane - m_panes.data());
        // Stretching panes share the width left over; the other panes keep their minimum.
        layout->insertWidget(index, pane.label, (pane.style & SBPS_STRETCH) ? 1 : 0);
        // A label added after its parent is shown stays hidden in Qt until it is shown explicitly.
        pane.label->show();
    }
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    // An out-of-range index leaves every pane unchanged.
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    pane.id = nID;
    pane.style = nStyle;
    pane.width = cxWidth;
    ApplyPane(pane);
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    // An out-of-range index leaves the three outputs holding whatever the caller put in them.
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    const Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    nID = pane.id;
    nStyle = pane.style;
    cxWidth = pane.width;
}

// The update flag is ignored, since setText repaints the label by itself.
BOOL CStatusBar::SetPaneText(int nIndex, const char* text, BOOL)
{
    if (nIndex < 0 || nIndex >= GetCount() || !m_panes[static_cast<size_t>(nIndex)].label)
        return FALSE;
    // The text is read as UTF-8, and a null pointer clears the pane.
    m_panes[static_cast<size_t>(nIndex)].label->setText(QString::fromUtf8(text ? text : ""));
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount() || !m_panes[static_cast<size_t>(nIndex)].label)
        return CString();
    return CString(m_panes[static_cast<size_t>(nIndex)].label->text().toStdString());
}
