#pragma once
// The program's resource tables, registered by the program before it creates its windows and
// looked up by id: strings, menus, accelerator tables, toolbars, bitmaps and icons.
#include <QImage>

#include <vector>

#include "platform/afx/CString.h"
#include "platform/win/WinTypes.h"

// Strings. A missing string reads as empty.
void AfxRegisterString(UINT id, const char* text);
CString AfxLoadString(UINT id);
// The part of a command's string before its first "\n" (the status prompt) or after it (the
// tooltip, empty when the string has no "\n").
CString AfxCommandPrompt(UINT id);
CString AfxCommandTip(UINT id);

// Menus: a tree of popups, commands and separators. "&" marks the mnemonic, "\t" starts the key
// text shown at the right.
struct AfxMenuItem {
    enum Kind { Command, Separator, Popup };
    Kind kind = Command;
    UINT id = 0;
    CString text;
    std::vector<AfxMenuItem> items; // of a popup

    static AfxMenuItem Cmd(UINT id, const char* text) { return {Command, id, text, {}}; }
    static AfxMenuItem Sep() { return {Separator, 0, {}, {}}; }
    static AfxMenuItem Sub(const char* text, std::vector<AfxMenuItem> items)
    {
        return {Popup, 0, text, std::move(items)};
    }
};
void AfxRegisterMenu(UINT id, std::vector<AfxMenuItem> popups);
const std::vector<AfxMenuItem>* AfxFindMenu(UINT id);

// Accelerator tables: virtual-key entries with their modifiers.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
struct ACCEL {
    BYTE fVirt = FVIRTKEY;
    WORD key = 0; // a virtual key: 'A'..'Z', '0'..'9' or a VK_ code
    WORD cmd = 0;
};
void AfxRegisterAccelerators(UINT id, std::vector<ACCEL> table);
const std::vector<ACCEL>* AfxFindAccelerators(UINT id);

// Toolbars: the button size and the command of each button, 0 for a separator. Button n (counting
// buttons only) shows picture n of the bitmap with the toolbar's id.
struct AfxToolBarResource {
    int cx = 16;
    int cy = 15;
    std::vector<UINT> ids;
};
void AfxRegisterToolBar(UINT id, AfxToolBarResource toolbar);
const AfxToolBarResource* AfxFindToolBar(UINT id);

// Pictures: bitmaps and icons by id, each kind in a table of its own (bitmap 128 and icon 128 are
// different pictures). A missing picture is a null image.
void AfxRegisterBitmap(UINT id, const QImage& image);
QImage AfxFindBitmap(UINT id);
void AfxRegisterIcon(UINT id, const QImage& image);
QImage AfxFindIcon(UINT id);
