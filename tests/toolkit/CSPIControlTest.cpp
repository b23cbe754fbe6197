#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Library.h"
#include "platform/win/LocalMemory.h"
#include "toolkit/CSPIControl.h"
#include "PluginFolder.h"

namespace {

const char kFixedFilter[] = "全てのﾌｧｲﾙ(*.*)|*.*|JPEGﾌｧｲﾙ(*.jpg;*.jpeg)|*.jpg;*.jpeg|";

// A test entry point of a loaded plug-in, found through the record's module.
template <typename Entry>
Entry TestEntry(CSPIControl& host, const char* fileName, const char* name)
{
    for (int i = 0; i < host.GetSize(); ++i) {
        if (host[i].m_fileName == fileName) {
            return reinterpret_cast<Entry>(GetProcAddress(host[i].m_hModule, name));
        }
    }
    return nullptr;
}

std::pair<int, int> BusyCounts(CSPIControl& host)
{
    int isSupported = -1;
    int getPicture = -1;
    TestEntry<void (*)(int*, int*)>(host, "busy.spi", "TestCounts")(&isSupported, &getPicture);
    return {isSupported, getPicture};
}

std::vector<LONG> RetryOffsets(CSPIControl& host)
{
    LONG offsets[16];
    const int n = TestEntry<int (*)(LONG*, int)>(host, "retry.spi", "TestOffsets")(offsets, 16);
    return std::vector<LONG>(offsets, offsets + n);
}

void FreeHandles(HLOCAL info, HLOCAL bits, PictureInfo& pictureInfo)
{
    LocalFree(info);
    LocalFree(bits);
    LocalFree(pictureInfo.hInfo);
}

class RecordingHost : public CSPIControl {
public:
    BOOL OnPluginAdded(const char* fileName, const char* text, int count) override
    {
        added.push_back(std::string(fileName) + "|" + text + "|" + std::to_string(count));
        return FALSE; // the result is not looked at
    }
    std::vector<std::string> added;
};

} // namespace

TEST(CSPIControl, FolderWithoutPluginsKeepsTheFixedFilter)
{
    PluginFolder empty;
    CSPIControl host;
    EXPECT_EQ(host.LoadPlugins(empty.Folder().c_str()), 0);
    EXPECT_EQ(host.GetFilterString(), kFixedFilter);
    EXPECT_EQ(host.m_filter, kFixedFilter);

    // Files that are no image plug-ins: a text file, a shared object without GetPluginInfo and an
    // extractor (type "00XN"), which is loaded, typed and dropped. None is kept.
    PluginFolder others{"notaplugin.spi", "extract.spi"};
    others.WriteText("x.spi", "not a library\n");
    EXPECT_EQ(host.LoadPlugins(others.Folder().c_str()), 0);
    EXPECT_EQ(host.GetSize(), 0);
    EXPECT_EQ(host.CountFormats(), 0);
    EXPECT_EQ(host.GetFilterString(), kFixedFilter);
}

TEST(CSPIControl, EveryPluginNotTakenIsLoggedWithItsReason)
{
    static std::vector<std::string> logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (context.category != nullptr && std::strcmp(context.category, "ostrel.plugins") == 0) {
                logged.push_back(text.toStdString());
            }
        });
    PluginFolder folder{"notaplugin.spi", "extract.spi", "bmp.spi"};
    folder.WriteText("broken.spi", "not a library\n");
    PluginFolder second{"bmp.spi"};
    CSPIControl host;
    const int first = host.LoadPlugins(folder.Folder().c_str());
    const int again = host.LoadPlugins(second.Folder().c_str());
    qInstallMessageHandler(previous);

    // The log changes nothing: only bmp.spi is held, once.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(again, 0);
    // One line per file not taken, in the order of the search, naming the file and the reason.
    ASSERT_EQ(logged.size(), 4u);
    const struct {
        const char* file;
        const char* reason;
    } expected[] = {
        {"broken.spi", "not loaded: "},
        {"extract.spi", "type 0x04"},
        {"notaplugin.spi", "no entry point GetPluginInfo"},
        {"bmp.spi", "held already"},
    };
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_NE(logged[i].find(expected[i].file), std::string::npos) << logged[i];
        EXPECT_NE(logged[i].find(expected[i].reason), std::string::npos) << logged[i];
    }
    // The loader's own words follow the failed load.
    EXPECT_GT(logged[0].size(), logged[0].find("not loaded: ") + 12) << logged[0];
}

TEST(CSPIControl, FilterListsEveryFormatOfThePlugins)
{
    PluginFolder folder{"twoformats.spi"};
    CSPIControl host;
    ASSERT_EQ(host.LoadPlugins(folder.Folder().c_str()), 1);
    EXPECT_EQ(host.CountFormats(), 2);
    EXPECT_EQ(host.GetFilterString(),
              std::string(kFixedFilter) + "全ての読込可能画像|*.png;*.gif|PNG (*.png)|*.png|GIF (*.gif)|*.gif|");

    // A record whose flag is cleared no longer counts.
    host[0].m_enabled = 0;
    EXPECT_EQ(host.CountFormats(), 0);
    EXPECT_EQ(host.GetFilterString(), kFixedFilter);
}

TEST(CSPIControl, TypeCodeFromTheVersionText)
{
    PluginFolder folder{"twoformats.spi"};
    CSPICore core;
    ASSERT_EQ(core.Load(folder.File("twoformats.spi").c_str()), 1);
    EXPECT_EQ(core.m_fileName, "twoformats.spi");
    auto setVersion = reinterpret_cast<void (*)(const char*)>(GetProcAddress(core.m_hModule, "TestSetVersion"));
    ASSERT_NE(setVersion, nullptr);
    const std::pair<const char*, int> cases[] = {
        {"00IN", 0x01}, {"00IM", 0x81}, {"00XN", 0x04},     {"00XM", 0x84}, {"00AN", 0x02}, {"00AM", 0x82},
        {"00CN", 0x10}, {"00EN", 0x20}, {"00INPLUS", 0x01}, {"00in", 0},    {"01IN", 0},    {"00ZZ", 0},
        {"00I", 0},     {"", 0},
    };
    for (const auto& [text, code] : cases) {
        setVersion(text);
        EXPECT_EQ(core.GetPluginType(), code) << text;
    }

    // Unloading empties the record but keeps its flag.
    core.m_enabled = 5;
    core.Unload();
    EXPECT_EQ(core.m_hModule, nullptr);
    EXPECT_EQ(core.m_pfnGetPluginInfo, nullptr);
    EXPECT_EQ(core.m_pfnIsSupported, nullptr);
    EXPECT_TRUE(core.m_fileName.empty());
    EXPECT_EQ(core.m_enabled, 5);
    EXPECT_EQ(core.GetPluginInfo(0, nullptr, 0), 0);
    EXPECT_EQ(core.GetPicture("x", nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(core.GetPictureInfo("x", nullptr), -1);
    EXPECT_EQ(core.Load(nullptr), 0);
}

TEST(CSPIControl, PictureBehindA128ByteHeaderIsFoundOnTheSecondTry)
{
    PluginFolder folder{"retry.spi"};
    folder.WriteText("picture.off", "whatever the plug-in reads");
    CSPIControl host;
    ASSERT_EQ(host.LoadPlugins(folder.Folder().c_str()), 1);

    HLOCAL info = nullptr;
    HLOCAL bits = nullptr;
    PictureInfo pictureInfo;
    std::memset(&pictureInfo, 0x5A, sizeof pictureInfo);
    ASSERT_EQ(host.DecodePicture(folder.File("picture.off").c_str(), &info, &bits, &pictureInfo), 0);
    EXPECT_EQ(RetryOffsets(host), (std::vector<LONG>{0, 128}));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(bits, nullptr);
    // The picture information is cleared, then filled by the same plug-in (also on its second try).
    EXPECT_EQ(pictureInfo.width, 1);
    EXPECT_EQ(pictureInfo.left, 0);
    EXPECT_NE(HLOCAL{pictureInfo.hInfo}, nullptr); // a copy: the field is unaligned
    FreeHandles(info, bits, pictureInfo);
}

TEST(CSPIControl, DecodingGoesOnWithTheNextPlugin)
{
    // A plug-in that stops with 1 is not asked again, one without GetPicture fails the file; in
    // both cases the next plug-in in list order decodes it.
    PluginFolder folder{"busy.spi", "nogetpicture.spi", "retry.spi"};
    folder.WriteText("picture.off", "x");
    CSPIControl host;
    ASSERT_EQ(host.LoadPlugins(folder.Folder().c_str()), 3);
    ASSERT_EQ(host[1].m_fileName, "nogetpicture.spi");
    EXPECT_EQ(host[1].GetPicture("x", nullptr, nullptr, nullptr, 0), -1);

    HLOCAL info = nullptr;
    HLOCAL bits = nullptr;
    PictureInfo pictureInfo{};
    ASSERT_EQ(host.DecodePicture(folder.File("picture.off").c_str(), &info, &bits, &pictureInfo), 0);
    EXPECT_EQ(BusyCounts(host), std::make_pair(1, 1));
    EXPECT_EQ(RetryOffsets(host), (std::vector<LONG>{0, 128}));
    FreeHandles(info, bits, pictureInfo);

    // The picture information may be null.
    ASSERT_EQ(host.DecodePicture(folder.File("picture.off").c_str(), &info, &bits, nullptr), 0);
    LocalFree(info);
    LocalFree(bits);
}

TEST(CSPIControl, FailuresAndTheirCodes)
{
    PluginFolder folder{"busy.spi", "nogetpicture.spi"};
    folder.WriteText("picture.dat", "x");
    const std::string file = folder.File("picture.dat");
    CSPIControl host;
    ASSERT_EQ(host.LoadPlugins(folder.Folder().c_str()), 2);
    HLOCAL info = nullptr;
    HLOCAL bits = nullptr;
    PictureInfo pictureInfo{};

    // A file that cannot be opened or read gives 6 before any plug-in is asked.
    EXPECT_EQ(host.DecodePicture(folder.File("missing.dat").c_str(), &info, &bits, &pictureInfo), 6);
    EXPECT_EQ(host.DecodePicture(folder.Folder().c_str(), &info, &bits, &pictureInfo), 6);
    EXPECT_EQ(BusyCounts(host), std::make_pair(0, 0));

    EXPECT_EQ(host.DecodePicture(nullptr, &info, &bits, &pictureInfo), 8);
    EXPECT_EQ(host.DecodePicture(file.c_str(), nullptr, &bits, &pictureInfo), 8);
    EXPECT_EQ(host.DecodePicture(file.c_str(), &info, nullptr, &pictureInfo), 8);
    EXPECT_EQ(BusyCounts(host), std::make_pair(0, 0));

    // Every plug-in takes the file and none decodes it.
    EXPECT_EQ(host.DecodePicture(file.c_str(), &info, &bits, &pictureInfo), 2);
    EXPECT_EQ(BusyCounts(host), std::make_pair(1, 1));
}

TEST(CSPIControl, RetainsEachFileNameOnceAndReportsCounts)
{
    PluginFolder first{"retry.spi", "bmp.spi"};
    PluginFolder second{"busy.spi"};
    second.Copy("bmp.spi", "BMP.SPI"); // the same name but for case
    RecordingHost host;

    // Files are taken sorted by name; the folder may end with either separator.
    EXPECT_EQ(host.LoadPlugins(first.Folder().c_str()), 2);
    std::string backslashed = second.Folder();
    backslashed.back() = '\\';
    EXPECT_EQ(host.LoadPlugins(backslashed.c_str()), 1);
    EXPECT_EQ(host.LoadPlugins(first.Folder().c_str()), 0);
    EXPECT_EQ(host.added, (std::vector<std::string>{"bmp.spi||1", "retry.spi||2", "busy.spi||3"}));
    ASSERT_EQ(host.GetSize(), 3);
    EXPECT_EQ(host[2].m_fileName, "busy.spi");
    EXPECT_EQ(host[2].m_type, 0x81);
}
