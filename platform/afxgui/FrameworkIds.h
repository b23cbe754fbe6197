/*
 * The command ids of the framework's own file, edit, application and help commands, as unsigned
 * constants.
 */
#pragma once
// Command ids of the framework's own commands.
#include "platform/win/WinTypes.h"

constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
// The four recent-file ids run consecutively from ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE4, so an
// index from 0 to 3 can be added to the first.
constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
constexpr UINT ID_FILE_MRU_FILE4 = 0xE113;
constexpr UINT ID_EDIT_COPY = 0xE122;
constexpr UINT ID_EDIT_CUT = 0xE123;
constexpr UINT ID_EDIT_PASTE = 0xE125;
constexpr UINT ID_EDIT_UNDO = 0xE12B;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT ID_HELP = 0xE146;
