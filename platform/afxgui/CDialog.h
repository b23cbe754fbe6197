#pragma once
// A dialog made from a dialog template: modal (DoModal, ended by EndDialog) or modeless (Create,
// ended by DestroyWindow). Its buttons send their commands to it; OK (id 1, also Enter on the
// default button) runs OnOK, Cancel (id 2, also Esc and the close box, unless a Cancel button is
// disabled) runs OnCancel. Controls are found by id and exchange data with the dialog's fields
// through DoDataExchange.
//
// A test may install a runner that plays the user while a modal dialog shows: it runs after
// OnInitDialog, with the dialog shown, instead of the dialog's event loop, and DoModal returns
// what EndDialog was given (IDCANCEL when the runner ended nothing).
#include <functional>
#include <memory>
#include <vector>

#include "platform/afx/MessageBox.h"
#include "platform/afxgui/CWidgetWnd.h"

class QDialog;

class CDialog : public CWidgetWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWidgetWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // The dialog's result: IDOK, IDCANCEL or what EndDialog was given; -1 when the template
    // cannot be found.
    virtual INT_PTR DoModal();
    // The modeless window; shown at once when the template says so. FALSE without a template.
    virtual BOOL Create(UINT nIDTemplate = 0, CWidgetWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    // The framework's initialisation: the fields to the controls. TRUE: the first control gets
    // the focus.
    virtual BOOL OnInitDialog();
    // Reads and checks the fields; ends the dialog with IDOK when they pass.
    virtual void OnOK();
    // Ends the dialog with IDCANCEL.
    virtual void OnCancel();
    afx_msg void OnClose() override;
    // Esc and the close box cancel only while the dialog has no Cancel button or an enabled one.
    BOOL CancelAllowed() const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;

    using ModalRunner = std::function<void(CDialog& dialog)>;
    // Installs a runner and returns the one it replaces; an empty one shows real dialogs.
    static ModalRunner SetModalRunner(ModalRunner runner);

    UINT m_nIDHelp = 0;
    UINT m_lpszTemplateName = 0; // the template's id
    CWidgetWnd* m_pParentWnd = nullptr;

protected:
    // Makes the dialog's window and controls from the template; FALSE without one.
    BOOL CreateFromTemplate(QWidget* parentWidget, bool modal);
    // The window of a dialog (a page makes a plain child widget instead).
    virtual QWidget* CreateDialogWidget(QWidget* parentWidget);

    std::vector<std::unique_ptr<CWidgetWnd>> m_controls;
    int m_nModalResult = -1;
    bool m_bModal = false;

private:
    class DialogWidget;

    DECLARE_MESSAGE_MAP()
};
