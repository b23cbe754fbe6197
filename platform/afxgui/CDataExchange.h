#pragma once
// One data exchange of a window: its direction, and the control last prepared, which gets the
// focus when the exchange fails.
#include "platform/afxgui/CUserException.h"
#include "platform/afxgui/CWidgetWnd.h"

class CDataExchange {
public:
    CDataExchange(CWidgetWnd* pDlgWnd, BOOL bSaveAndValidate);

    // The control of the id (null if none); it becomes the one a failure focuses.
    CWidgetWnd* PrepareCtrl(int nIDC);
    CWidgetWnd* PrepareEditCtrl(int nIDC);
    // Focuses the last prepared control (selecting an edit's text) and ends the exchange.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWidgetWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

// The framework's exchange of one field with one control, in the direction of pDX.
// Ints as "%d" text; on reading, a text that is no integer fails with "整数を入力してください。".
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// The radio group that begins with nIDC: the index of its checked button, -1 for none; writing a
// value selects that button only (none for a value outside the group).
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
// Attaches the control nIDC to rControl the first time.
void DDX_Control(CDataExchange* pDX, int nIDC, CWidgetWnd& rControl);
// On reading: a value outside min..max fails with "%1 から %2 までの整数を入力してください。"
// (%1 and %2 the bounds).
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
