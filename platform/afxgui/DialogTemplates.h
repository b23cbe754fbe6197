#pragma once
// Dialog templates: the layout of a dialog, form view or dialog bar in dialog units, registered by
// id, and the controls made from it. A control's text, state and look follow its kind and style;
// its notifications (a click, a user's edit, a slider's scroll) go to the window holding it.
#include <memory>
#include <vector>

#include "platform/afx/CString.h"
#include "platform/win/WinTypes.h"

class CWidgetWnd;
class QWidget;

// Control styles the templates use (next to WS_GROUP, WS_TABSTOP, WS_DISABLED, WS_BORDER).
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD SS_NOPREFIX = 0x0080;

constexpr int IDC_STATIC = -1;

struct AfxDialogItem {
    enum Kind {
        PushButton,
        DefPushButton,
        CheckBox,
        RadioButton,
        GroupBox,
        Edit,
        Static,
        Icon,
        Bitmap,
        Slider,
        Progress
    };
    Kind kind = Static;
    int id = IDC_STATIC;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    CString text;
    DWORD style = 0;
    UINT image = 0; // the picture of an icon or bitmap
};

// Dialog styles: shown at creation, top-most, with a minimise box.
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;

struct AfxDialogTemplate {
    CString caption;
    int cx = 0;
    int cy = 0;
    CString font = "ＭＳ Ｐゴシック";
    int pointSize = 9;
    std::vector<AfxDialogItem> items;
    DWORD style = 0; // WS_VISIBLE, DS_SYSMODAL, WS_MINIMIZEBOX
};

void AfxRegisterDialogTemplate(UINT id, AfxDialogTemplate dialogTemplate);
const AfxDialogTemplate* AfxFindDialogTemplate(UINT id);

// Pixels of dialog units in the template's font: x = units * base width / 4, y = units * base
// height / 8, the bases being the font's average character width and its height. The faces here
// can be wider for their average width than those a template was laid out with: the base width
// then grows by sixteenths of a pixel (extraX) until every static text of the template shows
// whole in its rectangle, so the whole layout widens alike.
struct AfxDialogUnits {
    int baseX = 6;
    int baseY = 12;
    int extraX = 0;
    int X(int units) const { return units * (baseX * 16 + extraX) / 64; }
    int Y(int units) const { return units * baseY / 8; }
};
AfxDialogUnits AfxGetDialogUnits(const AfxDialogTemplate& dialogTemplate);

// Sizes `parent`'s widget to the template and makes its controls, in template order (the tab
// order); their objects go into `controls`. Radio buttons from one with WS_GROUP to the next
// group form one group, of which at most one is checked.
void AfxCreateDialogControls(CWidgetWnd* parent, const AfxDialogTemplate& dialogTemplate,
                             std::vector<std::unique_ptr<CWidgetWnd>>& controls);
