/*
 * Hosts every band in one fixed toolbar of the frame, holding a clipping panel whose horizontal
 * layout carries the added bars left to right ahead of a trailing stretch.
 */
#include "platform/afxgui/CReBar.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QToolBar>

#include "platform/afxgui/AfxClipBox.h"

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
END_MESSAGE_MAP()

CReBar::CReBar() = default;
CReBar::~CReBar() = default;

BOOL CReBar::Create(CWidgetWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID)
{
    // Fails when the rebar already has a widget or the parent has none.
    if (GetWidget() || !pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    // A fixed toolbar area row holding one panel whose layout carries the bands. Each band keeps
    // its width; a frame narrower than the bands cuts them off at its right edge.
    auto* host = new QToolBar(pParentWnd->GetWidget());
    host->setMovable(false);
    host->setFloatable(false);
    auto* bands = new QWidget;
    bands->setObjectName(QStringLiteral("afxBands"));
    auto* layout = new QHBoxLayout(bands);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last; bands are inserted before it, so they pack to the left.
    layout->addStretch(1);
    host->addWidget(new AfxClipBox(bands, host));
    AttachWidget(host);
    SetDlgCtrlID(nID);
    m_dwStyle = dwStyle;
    // The toolbar is placed in the area chosen from dwStyle only when the parent widget is a
    // QMainWindow.
    if (auto* window = qobject_cast<QMainWindow*>(pParentWnd->GetWidget()))
        window->addToolBar(DockAreaOf(dwStyle), host);
    host->setVisible((dwStyle & WS_VISIBLE) != 0);
    AttachToFrame(pParentWnd);
    return TRUE;
}

BOOL CReBar::AddBar(CWidgetWnd* pBar, const char*, CBitmap*, DWORD)
{
    auto* host = qobject_cast<QToolBar*>(GetWidget());
    QWidget* band = pBar ? pBar->GetWidget() : nullptr;
    if (!host || !band)
        return FALSE;
    // The panel is found again by the object name given in Create.
    auto* bands = host->findChild<QWidget*>(QStringLiteral("afxBands"));
    auto* layout = bands ? qobject_cast<QHBoxLayout*>(bands->layout()) : nullptr;
    if (!layout)
        return FALSE;
    const bool hidden = band->isHidden();
    // A bar that is itself a toolbar is first taken out of the frame's own toolbar area.
    if (auto* toolBar = qobject_cast<QToolBar*>(band)) {
        if (auto* window = qobject_cast<QMainWindow*>(host->parentWidget()))
            window->removeToolBar(toolBar);
    }
    // Index m_nBands is the slot just before the stretch; the text, bitmap and style arguments are
    // ignored.
    layout->insertWidget(m_nBands, band);
    // Insertion reparents the band; its earlier hidden state is restored so the bar still shows or
    // hides on its own.
    band->setHidden(hidden);
    ++m_nBands;
    return TRUE;
}
