/*
 * Builds the two side-panel dialog templates in code and registers them under IDD_LEFTVIEW and
 * IDD_RIGHTVIEW. One builder serves both: the right template is narrower, moves some radio buttons
 * one unit to the right and leaves out the matching group, buttons, fields and labels that the
 * left one adds. Items are pushed in template order, which is also their tab order.
 */
#include "shell/PanelTemplates.h"

#include <mutex>

#include "platform/afxgui/CWidgetWnd.h"
#include "platform/afxgui/DialogTemplates.h"

namespace {

using Item = AfxDialogItem;

// The first control of each radio group starts a new group and takes the tab stop; the rest of the
// group use style 0, so the arrow keys move between them.
constexpr DWORD GROUP_FIRST = WS_GROUP | WS_TABSTOP;
// Number fields get a border and scroll sideways when their text is wider than the field.
constexpr DWORD NUMBER_FIELD = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;

// Both panels' controls in template order; `left` picks the left panel's positions and adds its
// matching controls.
AfxDialogTemplate PanelTemplate(bool left)
{
    // x of the left and of the right template for the controls the two place differently.
    auto x = [left](int l, int r) { return left ? l : r; };
    AfxDialogTemplate t;
    t.caption = "";
    // The widths fit the rightmost group: on the left the matching group box ends at 245+71=316,
    // plus a margin gives 323; on the right the boxes end at 193+48=241, giving 247.
    t.cx = left ? 323 : 247;
    t.cy = 134;
    t.font = "ＭＳ Ｐゴシック";
    t.pointSize = 9;
    auto add = [&t](Item::Kind kind, int id, int px, int py, int cx, int cy, const char* text, DWORD style) {
        Item item;
        item.kind = kind;
        item.id = id;
        item.x = px;
        item.y = py;
        item.cx = cx;
        item.cy = cy;
        item.text = text;
        item.style = style;
        t.items.push_back(std::move(item));
    };
    // x(159, 160) puts the radio button at 159 on the left panel and at 160 on the right one.
    add(Item::RadioButton, IDC_RADIO_LUMINANCE, x(159, 160), 24, 26, 10, "輝度", GROUP_FIRST);
    add(Item::RadioButton, IDC_RADIO_RED, x(159, 160), 40, 23, 10, "赤", 0);
    add(Item::RadioButton, IDC_RADIO_GREEN, x(159, 160), 57, 23, 10, "緑", 0);
    add(Item::RadioButton, IDC_RADIO_BLUE, x(159, 160), 75, 23, 10, "青", 0);
    add(Item::GroupBox, IDC_STATIC, x(155, 156), 7, 34, 86, "種類", 0);
    add(Item::RadioButton, IDC_RADIO_CONTRAST, x(196, 197), 19, 39, 10, "ｺﾝﾄﾗｽﾄ", GROUP_FIRST);
    add(Item::RadioButton, IDC_RADIO_BRIGHTNESS, x(196, 197), 33, 34, 10, "明るさ", 0);
    add(Item::GroupBox, IDC_STATIC, 193, 7, 48, 41, "調整", 0);
    add(Item::RadioButton, IDC_RADIO_WHOLE, x(196, 197), 64, 30, 10, "全体", GROUP_FIRST);
    add(Item::RadioButton, IDC_RADIO_SEAM, x(196, 197), 78, 43, 10, "接続場所", 0);
    add(Item::GroupBox, IDC_STATIC, 193, 52, 48, 41, "表示", 0);
    // The matching radio group appears only on the left panel; it starts its own group, so it does
    // not join the area radios.
    if (left) {
        add(Item::RadioButton, IDC_RADIO_MATCH_ALL, 250, 20, 43, 10, "境界全部", GROUP_FIRST);
        add(Item::RadioButton, IDC_RADIO_MATCH_QUIET, 250, 34, 63, 10, "変化の少ない所", 0);
        add(Item::GroupBox, IDC_STATIC, 245, 7, 71, 120, "合わせる設定", 0);
    }
    // The slider starts a new group too, which ends the last radio group before it.
    add(Item::Slider, IDC_VALUE_SLIDER, 7, 75, 101, 21, "", TBS_AUTOTICKS | TBS_TOP | GROUP_FIRST);
    add(Item::Edit, IDC_VALUE_EDIT, 112, 79, 40, 14, "", NUMBER_FIELD);
    add(Item::PushButton, IDC_AUTO_RGB, 7, 113, 27, 14, "RGB", WS_TABSTOP);
    add(Item::PushButton, IDC_AUTO_RED, 38, 113, 22, 14, "赤", WS_TABSTOP);
    add(Item::PushButton, IDC_AUTO_GREEN, 64, 113, 22, 14, "緑", WS_TABSTOP);
    add(Item::PushButton, IDC_AUTO_BLUE, 90, 113, 22, 14, "青", WS_TABSTOP);
    // The matching buttons and both number fields exist only in the left template, so their ids
    // are never present on the right panel.
    if (left) {
        add(Item::PushButton, IDC_MATCH_RGB, 126, 113, 27, 14, "RGB", WS_TABSTOP);
        add(Item::PushButton, IDC_MATCH_RED, 158, 113, 22, 14, "赤", WS_TABSTOP);
        add(Item::PushButton, IDC_MATCH_GREEN, 184, 113, 22, 14, "緑", WS_TABSTOP);
        add(Item::PushButton, IDC_MATCH_BLUE, 210, 113, 22, 14, "青", WS_TABSTOP);
        add(Item::Edit, IDC_STRIP_WIDTH, 261, 61, 40, 14, "", NUMBER_FIELD);
        add(Item::Edit, IDC_NOISE_AMOUNT, 261, 105, 40, 14, "", NUMBER_FIELD);
        add(Item::Static, IDC_STATIC, 121, 101, 114, 8, "■右の画像にｺﾝﾄﾗｽﾄ明るさを合わせる", 0);
    }
    add(Item::Static, IDC_STATIC, 7, 101, 76, 8, "■自動ｺﾝﾄﾗｽﾄ明るさ調整", 0);
    if (left) {
        add(Item::Static, IDC_STATIC, 254, 51, 53, 8, "境界に使う画像幅", 0);
        add(Item::Static, IDC_STATIC, 251, 86, 62, 17, "左右の画像に違いがある場合のﾉｲｽﾞ量", 0);
    }
    return t;
}

} // namespace

void RegisterPanelTemplates()
{
    // call_once registers each template exactly once, even when several threads call at the same
    // time.
    static std::once_flag once;
    std::call_once(once, [] {
        AfxRegisterDialogTemplate(IDD_LEFTVIEW, PanelTemplate(true));
        AfxRegisterDialogTemplate(IDD_RIGHTVIEW, PanelTemplate(false));
    });
}
