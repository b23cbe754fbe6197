// The work-state reader on any bytes. Besides what the sanitizers report, a state read must come
// back the same when it is saved and read again: every value read lies where the writer and the
// reader can carry it (paths whole, numbers within their limits, two ends per boundary).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fnmatch.h>

#include "FuzzFolder.h"
#include "document/CPastiqDoc.h"
#include "fill/CTeachEdge.h"

namespace {

struct Stored {
    std::string file1, file2;
    std::vector<int> numbers;
    bool operator==(const Stored&) const = default;
};

Stored Capture(const CPastiqDoc& d)
{
    Stored s{d.m_source1.m_file, d.m_source2.m_file, {}};
    for (int v : {d.m_moveX, d.m_moveY, d.m_trim1, d.m_trim2, d.m_resize1[0], d.m_resize1[1], d.m_resize2[0],
                  d.m_resize2[1]})
        s.numbers.push_back(v);
    for (const CSourceImage* r : {&d.m_source1, &d.m_source2})
        for (int c = 0; c < 3; c++) {
            s.numbers.push_back(r->m_contrast[c]);
            s.numbers.push_back(r->m_bright[c]);
        }
    const CObList& list = d.m_gapFillParam.m_borders;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const auto* e = static_cast<const CTeachEdge*>(list.GetNext(pos));
        for (int v : {e->m_count, e->m_y[0], e->m_strength[0], e->m_y[1], e->m_strength[1]})
            s.numbers.push_back(v);
    }
    s.numbers.push_back(d.m_currentBorder == list.GetHeadPosition() ? 1 : 0);
    return s;
}

// A path holding a line end (a CR can be read inside a path line) could not be read back as one
// line: the save refuses it.
bool HoldsLineEnd(const std::string& path)
{
    return path.find_first_of("\r\n") != std::string::npos;
}

} // namespace

// Every document loads the plug-ins of the current folder, which stays libFuzzer's: the harness
// does not start where there are any.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (fnmatch("*.spi", entry.path().filename().c_str(), FNM_CASEFOLD) == 0) {
            std::fprintf(stderr, "%s is a plug-in every document would load: run from a folder without any\n",
                         entry.path().c_str());
            std::exit(1);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzFolder folder;
    const std::string in = folder.Write("in.psq", data, size);
    CPastiqDoc read;
    if (!read.CDocument::OnOpenDocument(in.c_str()))
        return 0;
    const Stored first = Capture(read);
    const std::string out = folder.File("out.psq");
    if (HoldsLineEnd(first.file1) || HoldsLineEnd(first.file2)) {
        if (read.CDocument::OnSaveDocument(out.c_str()))
            std::abort();
        return 0;
    }
    if (!read.CDocument::OnSaveDocument(out.c_str()))
        std::abort();
    CPastiqDoc again;
    if (!again.CDocument::OnOpenDocument(out.c_str()) || !(Capture(again) == first))
        std::abort();
    return 0;
}
