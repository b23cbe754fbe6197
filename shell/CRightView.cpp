/*
 * Binds image 2's panel to the shared CSidePanel. The constructor chooses image 2, its adjust and
 * histogram codes, and the control ids that the panel enables and disables together. The data
 * exchange ties the dialog's radio groups, field and slider to the shared members.
 */
#include "shell/CRightView.h"

#include "document/ViewCommands.h"
#include "platform/afxgui/CDataExchange.h"
#include "shell/PanelTemplates.h"

IMPLEMENT_DYNCREATE(CRightView, CSidePanel)

BEGIN_MESSAGE_MAP(CRightView, CSidePanel)
    ON_MESSAGE(WM_RIGHTPANE_COMMAND, &CRightView::OnRightPaneCommand)
END_MESSAGE_MAP()

CRightView::CRightView()
    : CSidePanel(IDD_RIGHTVIEW,
                 Side{false,
                      VC_ADJUST_RIGHT,
                      VC_HISTOGRAM_RIGHT,
                      {IDC_RADIO_LUMINANCE, IDC_RADIO_RED, IDC_RADIO_GREEN, IDC_RADIO_BLUE, IDC_RADIO_CONTRAST,
                       IDC_RADIO_BRIGHTNESS, IDC_RADIO_WHOLE, IDC_RADIO_SEAM, IDC_AUTO_RGB, IDC_AUTO_RED,
                       IDC_AUTO_GREEN, IDC_AUTO_BLUE, IDC_VALUE_SLIDER, IDC_VALUE_EDIT},
                      true})
{}

CRightView::~CRightView() = default;

void CRightView::DoDataExchange(CDataExchange* pDX)
{
    CSidePanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VALUE_SLIDER, m_slider);
    DDX_Text(pDX, IDC_VALUE_EDIT, m_value);
    // Each DDX_Radio gives the index within the group that starts at that id: channel 0..3, kind 0
    // for contrast or 1 for brightness, and area 0 for the whole image or 1 for the seam.
    DDX_Radio(pDX, IDC_RADIO_LUMINANCE, m_channel);
    DDX_Radio(pDX, IDC_RADIO_CONTRAST, m_kind);
    DDX_Radio(pDX, IDC_RADIO_WHOLE, m_area);
}

LRESULT CRightView::OnRightPaneCommand(WPARAM, LPARAM lParam)
{
    // The panel code arrives in lParam, and the shared panel handles it.
    OnPaneCommand(CommandCode(lParam));
    return 0;
}
