#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "common/FileSizeLimit.h"
#include "platform/afx/CArchive.h"
#include "platform/afx/CFile.h"
#include "platform/afx/CFileException.h"

namespace {

class CArchiveTest : public TempFolderTest {
protected:
    // Reads the file with the given sequence of reads: 0 = a whole line, n > 0 = at most n bytes.
    // Each result is the text read, or "<end>" at the end of the file.
    std::vector<std::string> Read(const std::string& bytes, const std::vector<unsigned>& reads,
                                  int bufferSize = 4096)
    {
        CFile file;
        EXPECT_TRUE(file.Open(WriteFile("in.txt", bytes).c_str(), CFile::modeRead));
        CArchive ar(&file, CArchive::load, bufferSize);
        std::vector<std::string> out;
        for (unsigned n : reads) {
            if (n == 0) {
                CString line;
                out.push_back(ar.ReadString(line) ? std::string(line) : "<end>");
            } else {
                std::vector<char> buf(n + 1, 'x');
                const char* r = ar.ReadString(buf.data(), n);
                out.push_back(r ? std::string(r) : "<end>");
            }
        }
        return out;
    }
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(CArchiveTest, WholeLinesEndAtLfOrCrLf)
{
    EXPECT_EQ(Read("a\nb\r\n\nlast", {0, 0, 0, 0, 0}), (Lines{"a", "b", "", "last", "<end>"}));
    EXPECT_EQ(Read("cr\rinside\n", {0, 0}), (Lines{"cr\rinside", "<end>"}));
    // A whole line is read up to 4096 bytes; of a longer one a byte more, and no further.
    const std::string longest(4096, 'T');
    EXPECT_EQ(Read(longest + "\r\nx\n", {0, 0}), (Lines{longest, "x"}));
    const std::string longer(5000, 'T');
    EXPECT_EQ(Read(longer + "\r\nx\n", {0, 255}), (Lines{longer.substr(0, 4097), longer.substr(4097, 255)}));
}

TEST_F(CArchiveTest, BoundedReadsKeepTheRestOfALongLineForTheNextRead)
{
    const std::string path300(300, 'p');
    EXPECT_EQ(Read(path300 + "\nEOF\n", {255, 0, 0}),
              (Lines{path300.substr(0, 255), std::string(45, 'p'), "EOF"}));
    // A line of exactly the limit is read whole, with its line end.
    const std::string exact(255, 'e');
    EXPECT_EQ(Read(exact + "\r\n7\n", {255, 255}), (Lines{exact, "7"}));
    EXPECT_EQ(Read(exact + "\n7\n", {255, 255}), (Lines{exact, "7"}));
    // A CR that does not start a line end stays with the line.
    EXPECT_EQ(Read(std::string(4, 'a') + "\rb\n", {4, 0}), (Lines{"aaaa", "\rb"}));
    EXPECT_EQ(Read("12\r\n", {255, 255}), (Lines{"12", "<end>"}));
    EXPECT_EQ(Read("", {255, 0}), (Lines{"<end>", "<end>"}));
}

TEST_F(CArchiveTest, LineEndsAcrossBufferRefillsReadTheSame)
{
    // A buffer of 16 bytes puts CR and LF of several line ends in different fills.
    std::string bytes;
    Lines expected;
    for (int i = 0; i < 40; i++) {
        const std::string line(static_cast<size_t>(i % 19), static_cast<char>('a' + i % 26));
        bytes += line + "\r\n";
        expected.push_back(line);
    }
    std::vector<unsigned> reads(40, 0);
    for (int i = 1; i < 40; i += 2)
        reads[i] = 18;
    EXPECT_EQ(Read(bytes, reads, 16), expected);
}

TEST_F(CArchiveTest, StoredTextIsWrittenUnchangedThroughASmallBuffer)
{
    const std::string path = PathOf("out.txt");
    std::string expected;
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store, 512);
        for (int i = 0; i < 300; i++) {
            const std::string line = "[値" + std::to_string(i) + "]\n";
            ar.WriteString(line.c_str());
            expected += line;
        }
        ar.Close();
    }
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(CArchiveTest, AFullDiskSurfacesAsAFileException)
{
    CFile file;
    ASSERT_TRUE(file.Open(PathOf("full.txt").c_str(), CFile::modeCreate | CFile::modeWrite));
    const FileSizeLimit full(600);
    CArchive ar(&file, CArchive::store, 512);
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; i++)
                ar.WriteString("0123456789\n");
            ar.Close();
        },
        CFileException);
}

TEST_F(CArchiveTest, FileOpenModes)
{
    const std::string path = PathOf("f.txt");
    CFile file;
    EXPECT_FALSE(file.Open(path.c_str(), CFile::modeWrite)) << "writing alone does not create";
    EXPECT_TRUE(file.Open(path.c_str(), CFile::modeCreate));
    file.Close();
    EXPECT_TRUE(std::filesystem::exists(path));
    WriteFile("f.txt", "old content");
    EXPECT_TRUE(file.Open(path.c_str(), CFile::modeCreate)) << "create empties an existing file";
    file.Close();
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_FALSE(file.Open(m_dir.c_str(), CFile::modeRead)) << "a folder is no file";
    EXPECT_FALSE(file.Open(PathOf("no/such/file").c_str(), CFile::modeRead));
}
