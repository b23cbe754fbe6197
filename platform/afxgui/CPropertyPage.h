#pragma once
// A page of a property sheet, made from a dialog template whose caption is the page's tab. The
// sheet reads and checks the page's fields when the page is left or the sheet confirmed
// (OnKillActive); OnOK and OnCancel only tell the page how the sheet ended.
#include "platform/afxgui/CDialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT nIDTemplate);
    ~CPropertyPage() override;

    // Reads and checks the fields: FALSE keeps the page active.
    virtual BOOL OnKillActive();
    virtual BOOL OnSetActive();
    // The sheet's Apply: OnOK.
    virtual BOOL OnApply();
    void OnOK() override;
    void OnCancel() override;

    // The page's caption, from its template.
    CString GetCaption() const;

private:
    friend class CPropertySheet;
    // The page's window inside the sheet.
    BOOL CreatePage(QWidget* parentWidget);
    void DestroyPage();

    QWidget* CreateDialogWidget(QWidget* parentWidget) override;

    DECLARE_MESSAGE_MAP()
};
