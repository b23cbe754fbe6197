#pragma once
// The program's help: the pages of a CHM help file in a window of their own, with the table of
// contents or a search page beside them.
class QWidget;

enum class HelpPage { Contents, Search };

// Opens the help file at `path` at the page and returns TRUE; a file that cannot be read shows
// "ヘルプの起動に失敗しました。" and returns FALSE.
int ShowHelpFile(const char* path, HelpPage page);
// The same with the application's help file.
int ShowHelp(HelpPage page);
// The help window while it exists, else null.
QWidget* HelpWindow();
