#pragma once
// A frame that keeps the main window's placement from one run to the next in the profile
// section "Window size": restored at the first activation, written when the window goes.
#include "platform/afx/CString.h"
#include "platform/afxgui/CFrameWnd.h"

class CPersistentFrame : public CFrameWnd {
    DECLARE_DYNAMIC(CPersistentFrame)
public:
    CPersistentFrame();
    ~CPersistentFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void ActivateFrame(int nCmdShow = -1) override;
    afx_msg void OnDestroy() override;

    // The stored "Rect" text read as a rectangle: decimal numbers at character offsets 0, 5, 10
    // and 15; an empty text is (0, 0, 1024, 740), and so is a text with a number beyond the
    // display's 16-bit coordinates. An offset past the text's end reads as 0.
    static RECT ParseRect(const CString& text);
    // The rectangle as stored: "%04d %04d %04d %04d".
    static CString FormatRect(const RECT& rect);

protected:
    BOOL m_firstTime;

    DECLARE_MESSAGE_MAP()
};
