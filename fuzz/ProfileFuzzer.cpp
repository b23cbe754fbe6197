// The profile on any bytes, as the program reads it: the settings, the splitter sizes and the
// window's rectangle must come out within what the program can use, whatever the file holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "FuzzFolder.h"
#include "document/CPastiqDoc.h"
#include "shell/CMainFrame.h"
#include "shell/CPersistentFrame.h"

namespace {

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzFolder folder;
    static long long runs = 0;
    // One file, its time set anew for each input: the settings cache keys on the file's name and
    // reads it again when its time changes.
    const std::string path = folder.Write("profile.conf", data, size);
    const timespec times[2] = {{++runs, 0}, {runs, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    SetProfilePath(path.c_str());

    const int step = CPastiqDoc::GetSettingsValue("sys_step");
    const int haba = CPastiqDoc::GetSettingsValue("sys_haba");
    const int gosa = CPastiqDoc::GetSettingsValue("sys_gosa");
    Check(step >= 1 && step <= 999 && haba >= 1 && haba <= 100 && gosa >= 0 && gosa <= 200);
    for (const char* entry : {"col_row_info1", "col_row_info2"}) {
        const int pane = CMainFrame::CheckedPaneSize(GetProfileInt("Settings", entry, 400));
        Check(pane > 0 && pane <= 3000);
    }
    const RECT r = CPersistentFrame::ParseRect(GetProfileString("Window size", "Rect", ""));
    for (long long edge : {r.left, r.top, r.right, r.bottom})
        Check(edge >= -32768 && edge <= 32767);
    // What the rest of the program reads as it stands: flags, the worker's priority, texts.
    for (const char* entry : {"sys_load", "sys_fitting", "cpu", "PreviewPages"})
        GetProfileInt("Settings", entry, 0);
    for (const char* entry : {"icon", "max"})
        GetProfileInt("Window size", entry, 0);
    GetProfileString("Settings", "fontname", "");
    return 0;
}
