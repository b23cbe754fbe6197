#pragma once
// A property sheet: pages in tabs with OK, Cancel and (unless PSH_NOAPPLYNOW) Apply. Leaving a
// page, OK and Apply first read and check the active page's fields; a failure keeps the page
// active and the sheet open. OK then tells every page (OnOK) and ends the sheet with IDOK;
// Cancel (also Esc and the close box) tells every page (OnCancel) and ends it with IDCANCEL.
//
// A test may install a runner that plays the user while the sheet shows (see CDialog).
#include <functional>
#include <vector>

#include "platform/afx/MessageBox.h"
#include "platform/afxgui/CWidgetWnd.h"

class CPropertyPage;
class QTabWidget;

constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr int PSBTN_OK = 1;
constexpr int PSBTN_CANCEL = 2;
constexpr int PSBTN_APPLYNOW = 3;

struct PROPSHEETHEADER {
    DWORD dwFlags = 0;
};

class CPropertySheet : public CWidgetWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(const char* pszCaption, CWidgetWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage); // not owned
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // FALSE when the active page refuses to be left.
    BOOL SetActivePage(int nPage);
    void PressButton(int nButton);

    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    using ModalRunner = std::function<void(CPropertySheet& sheet)>;
    static ModalRunner SetModalRunner(ModalRunner runner);

    PROPSHEETHEADER m_psh;

private:
    class SheetWidget;
    void End(int nResult);

    CString m_strCaption;
    CWidgetWnd* m_pParentWnd;
    UINT m_nStartPage;
    std::vector<CPropertyPage*> m_pages;
    QTabWidget* m_tabs = nullptr;
    int m_nActive = 0;
    int m_nModalResult = -1;

    DECLARE_MESSAGE_MAP()
};
