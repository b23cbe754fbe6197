#pragma once
// The program's help: the help file's table of contents or its search page.

enum class HelpPage { Contents, Search };

// Opens the help file named by the application's help path at the page; a help that cannot be
// started shows "ヘルプの起動に失敗しました。".
void ShowHelp(HelpPage page);
