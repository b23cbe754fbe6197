/*
 * Saves and restores the main frame's placement in the profile. OnDestroy stores the normal
 * rectangle as text through FormatRect, together with a minimised flag and a maximised flag. The
 * first ActivateFrame reads them back, parses the rectangle with ParseRect and applies everything
 * with one SetWindowPlacement. Every later activation goes straight to CFrameWnd.
 */
#include "shell/CPersistentFrame.h"

#include <cctype>
#include <cstdio>

#include "platform/afx/Profile.h"

namespace {

const char* const kSection = "Window size";

// The border widths the maximised position is offset by.
constexpr int kBorderWidth = 1;
constexpr int kBorderHeight = 1;

// Window coordinates are 16-bit on the display server: a stored rectangle beyond them is none the
// program wrote, and its width or height would not even fit an int.
constexpr long long kCoordinateLimit = 32767;

// A decimal conversion that skips leading blanks, takes an optional sign and stops at the first
// non-digit; no digits give 0. Reads nothing past the text's end; a value beyond 10 digits stays at
// 10 digits.
long long NumberAt(const CString& text, size_t offset)
{
    // Example: " -0012 0050" read at offset 0 gives -12.
    size_t i = offset;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Once the value reaches 1000000000, further digits are still consumed but no longer
        // added. This bounds the value at ten digits, far from any overflow.
        if (value < 1000000000LL)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

} // namespace

IMPLEMENT_DYNAMIC(CPersistentFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CPersistentFrame, CFrameWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPersistentFrame::CPersistentFrame() : m_firstTime(TRUE)
{}

CPersistentFrame::~CPersistentFrame() = default;

BOOL CPersistentFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    return CFrameWnd::PreCreateWindow(cs);
}

RECT CPersistentFrame::ParseRect(const CString& text)
{
    // This rectangle stands for both a missing entry and a damaged one.
    const RECT fallback{0, 0, 1024, 740};
    if (text.empty())
        return fallback;
    // FormatRect writes four-character fields one space apart, so each number starts five
    // characters after the previous one. For example, "0100 0050 1124 0790" gives (100, 50, 1124,
    // 790).
    const long long edges[4] = {NumberAt(text, 0), NumberAt(text, 5), NumberAt(text, 10), NumberAt(text, 15)};
    // Any edge outside -32768..32767 replaces the whole rectangle with the fallback. This also
    // keeps the casts to LONG below in range.
    for (long long edge : edges)
        if (edge < -kCoordinateLimit - 1 || edge > kCoordinateLimit)
            return fallback;
    return RECT{static_cast<LONG>(edges[0]), static_cast<LONG>(edges[1]), static_cast<LONG>(edges[2]),
                static_cast<LONG>(edges[3])};
}

CString CPersistentFrame::FormatRect(const RECT& rect)
{
    char text[64];
    // %04d pads each number to at least four characters: 7 becomes 0007 and -5 becomes -005.
    std::snprintf(text, sizeof text, "%04d %04d %04d %04d", static_cast<int>(rect.left),
                  static_cast<int>(rect.top), static_cast<int>(rect.right), static_cast<int>(rect.bottom));
    return text;
}

void CPersistentFrame::ActivateFrame(int nCmdShow)
{
    // Only the first activation restores the stored placement.
    if (!m_firstTime) {
        CFrameWnd::ActivateFrame(nCmdShow);
        return;
    }
    m_firstTime = FALSE;

    // Missing keys give the fallback rectangle and a normal window that is neither minimised nor
    // maximised.
    const RECT rect = ParseRect(GetProfileString(kSection, "Rect", ""));
    const BOOL iconic = GetProfileInt(kSection, "icon", 0);
    const BOOL maximized = GetProfileInt(kSection, "max", 0);

    WINDOWPLACEMENT wp;
    wp.length = sizeof(WINDOWPLACEMENT);
    // A minimised window is shown without being activated. Restoring it returns to maximised if it
    // was stored as maximised.
    if (iconic) {
        wp.showCmd = SW_SHOWMINNOACTIVE;
        wp.flags = maximized ? WPF_RESTORETOMAXIMIZED : WPF_SETMINPOSITION;
    } else if (maximized) {
        wp.showCmd = SW_SHOWMAXIMIZED;
        wp.flags = WPF_RESTORETOMAXIMIZED;
    } else {
        wp.showCmd = SW_SHOWNORMAL;
        wp.flags = WPF_SETMINPOSITION;
    }
    wp.ptMinPosition = POINT{0, 0};
    // The maximised position sits one border width up and to the left of the screen corner.
    wp.ptMaxPosition = POINT{-kBorderWidth, -kBorderHeight};
    wp.rcNormalPosition = rect;
    SetWindowPlacement(&wp);
    // On this first activation the stored state's show command is used in place of nCmdShow.
    CFrameWnd::ActivateFrame(static_cast<int>(wp.showCmd));
}

void CPersistentFrame::OnDestroy()
{
    WINDOWPLACEMENT wp;
    wp.length = sizeof(WINDOWPLACEMENT);
    // If the placement cannot be read, nothing is written and the profile keeps its earlier
    // values.
    if (GetWindowPlacement(&wp)) {
        int iconic = 0;
        int maximized = 0;
        switch (wp.showCmd) {
        case SW_SHOWMAXIMIZED:
            maximized = 1;
            break;
        case SW_SHOWMINIMIZED:
            iconic = 1;
            // For a minimised window, any nonzero flags are stored as maximised. ActivateFrame
            // reads this back as a restore to maximised.
            maximized = wp.flags != 0 ? 1 : 0;
            break;
        default:
            break;
        }
        // The normal rectangle is stored even when the window is maximised or minimised, so a
        // later restore gets that size back.
        WriteProfileString(kSection, "Rect", FormatRect(wp.rcNormalPosition).c_str());
        WriteProfileInt(kSection, "icon", iconic);
        WriteProfileInt(kSection, "max", maximized);
    }
    CFrameWnd::OnDestroy();
}
