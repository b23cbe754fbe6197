#pragma once
// The modeless progress window of a detailed fill: a message text, a progress bar, a percent
// text and the stop button, which asks the composite view to stop the worker. The view creates,
// updates and destroys it.
#include "platform/afx/CString.h"
#include "platform/afxgui/CDialog.h"
#include "platform/afxgui/CProgressCtrl.h"

class CPastiqView;

constexpr UINT IDD_WAIT = 165;
constexpr int IDC_WAIT_PROGRESS = 1001;
constexpr int IDC_WAIT_MESSAGE = 1004;
constexpr int IDC_WAIT_PERCENT = 1005;

class CDlgWait : public CDialog {
    DECLARE_DYNAMIC(CDlgWait)
public:
    explicit CDlgWait(CPastiqView* view);
    ~CDlgWait() override;

    // The window, shown at once; it has no owner. It hides the dialog's general form on purpose:
    // the progress window is made from its own template only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    BOOL Create();
#pragma GCC diagnostic pop
    // The stop button: enabled for 1, disabled for any other value.
    void EnableCancel(int enable);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Asks the view to stop the worker while the stop button is enabled; the window stays until
    // the view destroys it.
    void OnCancel() override;

    CPastiqView* m_view;
    CProgressCtrl m_progress;
    CString m_percentText;
    CString m_messageText;

    DECLARE_MESSAGE_MAP()
};
