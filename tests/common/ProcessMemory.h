#pragma once
// The process's own memory figures from /proc, for the tests and the benchmarks.
#include <cstdlib>
#include <fstream>
#include <string>

// A value in kB from /proc/self/status ("VmHWM", "VmRSS"); -1 when it is not there.
inline long StatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

// Sets the peak resident memory (VmHWM) back to the present one; false where the system does not
// allow it.
inline bool ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return clear.good();
}
