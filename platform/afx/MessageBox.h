#pragma once
// The framework's modal message box: the application's title, the buttons and icon of `type`.
// The box itself is a replaceable handler, so that the program can show a real dialog while
// code without a user interface (and every test) answers at once.
#include <functional>

#include "platform/win/WinTypes.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Shows text (UTF-8) and returns the button that closed the box.
using MessageBoxHandler = std::function<int(const char* text, UINT type)>;

// Installs a handler and returns the one it replaces; an empty handler restores the default,
// which writes the text to stderr and answers IDOK.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

int AfxMessageBox(const char* text, UINT type = MB_OK | MB_ICONEXCLAMATION);
