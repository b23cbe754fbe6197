#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PluginFolder.h"
#include "platform/win/Library.h"
#include "platform/win/LocalMemory.h"
#include "toolkit/CImageFunc.h"

namespace {

BYTE* At(IplImage* image, int x, int y)
{
    return reinterpret_cast<BYTE*>(image->imageData) + y * image->widthStep + x * image->nChannels;
}

// Deletes an image made by CImageFunc when the test ends.
struct ImageGuard {
    CImageFunc& func;
    IplImage* image = nullptr;
    ~ImageGuard() { func.ReleaseImage(&image); }
};

// A one-row gray plane holding the levels 0 to 255.
void FillLevels(IplImage* plane)
{
    for (int v = 0; v < 256; ++v) {
        *At(plane, v, 0) = static_cast<BYTE>(v);
    }
}

// A hand-made DIB: a header followed by its colour table, owned by the test, and the picture's
// own copy of the rows.
struct HandMadeDib {
    std::vector<BYTE> headerBlock;
    CDecodedPicture picture;

    HandMadeDib(int width, int height, int bitCount, int rowPadding, std::vector<BYTE> rows,
                std::vector<RGBQUAD> table = {})
        : headerBlock(sizeof(BITMAPINFOHEADER) + 4 * table.size())
    {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height;
        header.biBitCount = static_cast<WORD>(bitCount);
        header.biClrUsed = static_cast<DWORD>(table.size());
        std::memcpy(headerBlock.data(), &header, sizeof header);
        if (!table.empty()) {
            std::memcpy(headerBlock.data() + sizeof header, table.data(), 4 * table.size());
        }
        picture.m_lockedHeader = reinterpret_cast<BITMAPINFOHEADER*>(headerBlock.data());
        picture.m_width = width;
        picture.m_height = height < 0 ? -height : height;
        picture.m_bitCount = bitCount;
        picture.m_rowPadding = rowPadding;
        picture.m_bitsSize = static_cast<int>(rows.size());
        picture.m_bits = new BYTE[rows.size()];
        std::memcpy(picture.m_bits, rows.data(), rows.size());
    }
    ~HandMadeDib() { picture.m_lockedHeader = nullptr; }
};

// Colour-table entries that give the colours 0x00000A0B .. (blue, green, red = index, 1, 2).
std::vector<RGBQUAD> Table(int entries)
{
    std::vector<RGBQUAD> table;
    for (int i = 0; i < entries; ++i) {
        table.push_back(RGBQUAD{static_cast<BYTE>(i), 1, 2, 0});
    }
    return table;
}
int TableColour(int index)
{
    return index << 16 | 1 << 8 | 2;
}

// Writes an uncompressed BMP file: headers, colour table, then the rows as given. An info header
// longer than 40 bytes (108, 124) is the 40-byte one followed by zeros.
void WriteBmp(const std::string& path, int width, int height, int bitCount, const std::vector<RGBQUAD>& table,
              const std::vector<BYTE>& rows, DWORD headerSize = sizeof(BITMAPINFOHEADER))
{
    BITMAPINFOHEADER header{};
    header.biSize = headerSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitCount);
    header.biClrUsed = static_cast<DWORD>(table.size());
    const DWORD written = std::max<DWORD>(headerSize, sizeof header);
    const DWORD offBits = 14 + written + 4 * static_cast<DWORD>(table.size());
    const DWORD fileSize = offBits + static_cast<DWORD>(rows.size());
    BYTE fileHeader[14] = {'B', 'M'};
    std::memcpy(fileHeader + 2, &fileSize, 4);
    std::memcpy(fileHeader + 10, &offBits, 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(fileHeader, 1, sizeof fileHeader, file);
    std::fwrite(&header, 1, sizeof header, file);
    const std::vector<BYTE> rest(written - sizeof header, 0);
    if (!rest.empty()) {
        std::fwrite(rest.data(), 1, rest.size(), file);
    }
    if (!table.empty()) {
        std::fwrite(table.data(), 4, table.size(), file);
    }
    std::fwrite(rows.data(), 1, rows.size(), file);
    std::fclose(file);
}

} // namespace

TEST(CImageFunc, CreatesImagesInTheProgramsConventions)
{
    CImageFunc func;
    ImageGuard rgba{func};
    func.CreateRgbaImage(&rgba.image, 5, 3);
    ASSERT_NE(rgba.image, nullptr);
    EXPECT_EQ(rgba.image->nChannels, 4);
    EXPECT_EQ(rgba.image->alphaChannel, 4);
    EXPECT_EQ(std::string(rgba.image->colorModel, 4), "RGBA");
    EXPECT_EQ(std::string(rgba.image->channelSeq, 4), "BGRA");
    EXPECT_EQ(rgba.image->widthStep, 20);
    EXPECT_EQ(rgba.image->roi, nullptr);
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(rgba.image->borderMode[side], IPL_BORDER_REPLICATE);
    }
    for (int i = 0; i < rgba.image->imageSize; ++i) {
        ASSERT_EQ(static_cast<BYTE>(rgba.image->imageData[i]), 255);
    }

    ImageGuard gray{func};
    func.CreateGrayImage(&gray.image, 5, 3);
    ASSERT_NE(gray.image, nullptr);
    EXPECT_EQ(gray.image->nChannels, 1);
    EXPECT_EQ(gray.image->alphaChannel, 0);
    EXPECT_EQ(std::string(gray.image->colorModel, 4), "GRAY");
    EXPECT_EQ(gray.image->widthStep, 8);
    EXPECT_EQ(static_cast<BYTE>(gray.image->imageData[gray.image->imageSize - 1]), 255);

    // Creating into a pointer that holds an image releases that image first (the leak checker of
    // the sanitizer build sees it otherwise); a region attached to it stays its owner's.
    std::unique_ptr<IplROI, void (*)(IplROI*)> region(iplCreateROI(0, 0, 0, 2, 2), iplDeleteROI);
    rgba.image->roi = region.get();
    func.CreateRgbaImage(&rgba.image, 2, 7);
    EXPECT_EQ(rgba.image->width, 2);
    EXPECT_EQ(rgba.image->height, 7);
    EXPECT_EQ(rgba.image->roi, nullptr);

    func.ReleaseImage(&gray.image);
    EXPECT_EQ(gray.image, nullptr);
    func.ReleaseImage(&gray.image); // nothing to release
    func.ReleaseImage(nullptr);
}

namespace {

// The contrast table's formula, in double precision and in its order, truncated toward zero,
// low 8 bits.
std::function<int(int)> ContrastFormula(int c)
{
    return [c](int v) {
        if (c >= 1) {
            const double s = 127.0 / (127.0 - c);
            const double t = 127.0 - 127.0 * s;
            return v <= c ? 0 : v >= 255 - c ? 255 : static_cast<int>(static_cast<long long>(v * s + t) & 0xFF);
        }
        const double s = (c + 127.0) / 127.0;
        const double t = -c;
        return static_cast<int>(static_cast<long long>(v * s + t) & 0xFF);
    };
}

} // namespace

TEST(CImageFunc, BrightnessAndContrastTables)
{
    struct Case {
        const char* name;
        void (CImageFunc::*apply)(IplImage*, IplImage*, int);
        int amount;
        std::function<int(int)> expected;
    };
    const auto brightness = &CImageFunc::ApplyBrightness;
    const auto contrast = &CImageFunc::ApplyContrast;
    const Case cases[] = {
        {"brightness +10", brightness, 10, [](int v) { return v <= 244 ? v + 10 : 255; }},
        {"brightness -10", brightness, -10, [](int v) { return v <= 10 ? 0 : v - 10; }},
        {"brightness 0", brightness, 0, [](int v) { return v; }},
        {"brightness 255", brightness, 255, [](int) { return 255; }},
        {"brightness -255", brightness, -255, [](int) { return 0; }},
        {"brightness max", brightness, INT_MAX, [](int) { return 255; }},
        {"brightness min", brightness, INT_MIN, [](int) { return 0; }},
        {"contrast 126", contrast, 126,
         [](int v) {
             return v <= 126 ? 0 : v == 127 ? 127 : v == 128 ? 254 : 255;
         }},
        {"contrast 127", contrast, 127, [](int v) { return v <= 127 ? 0 : 255; }},
        {"contrast 200", contrast, 200, [](int v) { return v <= 200 ? 0 : 255; }},
        {"contrast 0", contrast, 0, [](int v) { return v; }},
        {"contrast -127", contrast, -127, [](int) { return 127; }},
        // Fractional slopes; with 10 the order of the arithmetic decides a level (below).
        {"contrast 10", contrast, 10, ContrastFormula(10)},
        {"contrast 50", contrast, 50, ContrastFormula(50)},
        {"contrast -50", contrast, -50, ContrastFormula(-50)},
        {"contrast 100", contrast, 100, ContrastFormula(100)},
        {"contrast -100", contrast, -100, ContrastFormula(-100)},
    };
    CImageFunc func;
    ImageGuard src{func};
    ImageGuard dst{func};
    func.CreateGrayImage(&src.image, 256, 1);
    func.CreateGrayImage(&dst.image, 256, 1);
    FillLevels(src.image);
    // A few levels worked by hand: 100 under 50 is 100 x 127/77 - 82.47 = 82.47; under -50,
    // 100 x 77/127 + 50 = 110.63; 255 under -100 is 255 x 27/127 + 100 = 154.21. 244 under 10
    // is 254 in whole numbers, but 244 x s + t falls just below it in double precision.
    EXPECT_EQ(ContrastFormula(50)(100), 82);
    EXPECT_EQ(ContrastFormula(10)(244), 253);
    EXPECT_EQ(ContrastFormula(-50)(100), 110);
    EXPECT_EQ(ContrastFormula(-100)(255), 154);
    for (const Case& c : cases) {
        (func.*c.apply)(src.image, dst.image, c.amount);
        for (int v = 0; v < 256; ++v) {
            ASSERT_EQ(*At(dst.image, v, 0), c.expected(v)) << c.name << ", level " << v;
        }
    }

    // With a region attached to both planes only the region changes.
    std::unique_ptr<IplROI, void (*)(IplROI*)> region(iplCreateROI(0, 100, 0, 10, 1), iplDeleteROI);
    func.CreateGrayImage(&dst.image, 256, 1);
    src.image->roi = region.get();
    dst.image->roi = region.get();
    func.ApplyBrightness(src.image, dst.image, -255);
    src.image->roi = nullptr;
    dst.image->roi = nullptr;
    for (int v = 0; v < 256; ++v) {
        ASSERT_EQ(*At(dst.image, v, 0), v >= 100 && v < 110 ? 0 : 255) << v;
    }
}

TEST(CImageFunc, ReadsDibPixelsOfEveryBitCount)
{
    CImageFunc func;

    // 24 bits, 2 x 2, rows from the bottom, 2 bytes of padding.
    HandMadeDib dib24(2, 2, 24, 2, {1, 2, 3, 4, 5, 6, 0, 0, /* top row: */ 7, 8, 9, 10, 11, 12, 0, 0});
    EXPECT_EQ(func.GetDibPixel(dib24.picture, 0, 0), 0x070809);
    EXPECT_EQ(func.GetDibPixel(dib24.picture, 1, 0), 0x0A0B0C);
    EXPECT_EQ(func.GetDibPixel(dib24.picture, 0, 1), 0x010203);
    EXPECT_EQ(func.GetDibPixel(dib24.picture, 1, 1), 0x040506);

    // 8 bits, 3 x 1: indexes into the table.
    HandMadeDib dib8(3, 1, 8, 1, {0, 200, 255, 0}, Table(256));
    EXPECT_EQ(func.GetDibPixel(dib8.picture, 0, 0), TableColour(0));
    EXPECT_EQ(func.GetDibPixel(dib8.picture, 1, 0), TableColour(200));
    EXPECT_EQ(func.GetDibPixel(dib8.picture, 2, 0), TableColour(255));

    // 4 bits, 3 x 2: the high four bits for even x, the low four for odd x.
    HandMadeDib dib4(3, 2, 4, 3, {0xAB, 0xC0, 0, 0, /* top row: */ 0x12, 0x30, 0, 0}, Table(16));
    EXPECT_EQ(func.GetDibPixel(dib4.picture, 0, 0), TableColour(1));
    EXPECT_EQ(func.GetDibPixel(dib4.picture, 1, 0), TableColour(2));
    EXPECT_EQ(func.GetDibPixel(dib4.picture, 2, 0), TableColour(3));
    EXPECT_EQ(func.GetDibPixel(dib4.picture, 0, 1), TableColour(0xA));
    EXPECT_EQ(func.GetDibPixel(dib4.picture, 1, 1), TableColour(0xB));

    // 1 bit, 9 x 1: bit 7 - (x mod 8) of byte x / 8.
    HandMadeDib dib1(9, 1, 1, 3, {0b10100000, 0b10000000, 0, 0}, Table(2));
    const int bits[9] = {1, 0, 1, 0, 0, 0, 0, 0, 1};
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(func.GetDibPixel(dib1.picture, x, 0), TableColour(bits[x])) << x;
    }

    // 32 bits, top-down (negative height): blue, green, red and an unused byte.
    HandMadeDib dib32(1, -2, 32, 0, {1, 2, 3, 99, 4, 5, 6, 99});
    EXPECT_EQ(func.GetDibPixel(dib32.picture, 0, 0), 0x010203);
    EXPECT_EQ(func.GetDibPixel(dib32.picture, 0, 1), 0x040506);

    // Without a header: 24-bit rows from the top.
    CDecodedPicture plain;
    plain.m_width = 1;
    plain.m_height = 2;
    plain.m_rowPadding = 1;
    plain.m_bitsSize = 8;
    plain.m_bits = new BYTE[8]{1, 2, 3, 0, 4, 5, 6, 0};
    EXPECT_EQ(func.GetDibPixel(plain, 0, 0), 0x010203);
    EXPECT_EQ(func.GetDibPixel(plain, 0, 1), 0x040506);

    // Nothing is read outside the picture or beyond its bits.
    EXPECT_EQ(func.GetDibPixel(plain, 1, 0), 0);
    EXPECT_EQ(func.GetDibPixel(plain, 0, 2), 0);
    EXPECT_EQ(func.GetDibPixel(plain, -1, 0), 0);
    plain.m_bitsSize = 6;
    EXPECT_EQ(func.GetDibPixel(plain, 0, 1), 0);
    EXPECT_EQ(func.GetDibPixel(dib4.picture, 3, 0), 0);
}

TEST(CImageFunc, LoadsPicturesThroughThePlugins)
{
    PluginFolder folder{"bmp.spi"};
    folder.Enter();
    CImageFunc func; // loads the plug-ins of the current directory
    ASSERT_EQ(func.m_spiControl.GetSize(), 1);

    // 24 bits, 5 x 2: 15 pixel bytes, rows of 16.
    std::vector<BYTE> rows24(32, 0);
    for (int x = 0; x < 5; ++x) {
        rows24[3 * x] = static_cast<BYTE>(x);          // bottom row: blue x
        rows24[16 + 3 * x + 2] = static_cast<BYTE>(x); // top row: red x
    }
    WriteBmp(folder.File("a.bmp"), 5, 2, 24, {}, rows24);
    // 4 bits, 3 x 1: 1 pixel byte, row of 4.
    WriteBmp(folder.File("b.bmp"), 3, 1, 4, Table(16), {0x12, 0x30, 0, 0});

    CDecodedPicture picture;
    ASSERT_EQ(func.LoadPicture(folder.File("a.bmp").c_str(), picture), 1);
    EXPECT_EQ(picture.m_width, 5);
    EXPECT_EQ(picture.m_height, 2);
    EXPECT_EQ(picture.m_bitCount, 24);
    EXPECT_EQ(picture.m_rowPadding, 1);
    EXPECT_EQ(picture.m_bitsSize, 32);
    EXPECT_NE(picture.m_lockedHeader, nullptr);
    EXPECT_NE(picture.m_lockedBits, nullptr);
    EXPECT_NE(HLOCAL{picture.m_info.hInfo}, nullptr);
    ImageGuard image{func};
    func.CreateRgbaImage(&image.image, 5, 2);
    func.CopyDibToImage(picture, image.image);
    for (int x = 0; x < 5; ++x) {
        const BYTE top[4] = {0, 0, static_cast<BYTE>(x), 255};
        const BYTE bottom[4] = {static_cast<BYTE>(x), 0, 0, 255};
        EXPECT_EQ(std::memcmp(At(image.image, x, 0), top, 4), 0) << x;
        EXPECT_EQ(std::memcmp(At(image.image, x, 1), bottom, 4), 0) << x;
    }

    // The next picture replaces the handles and the owned copy.
    ASSERT_EQ(func.LoadPicture(folder.File("b.bmp").c_str(), picture), 1);
    EXPECT_EQ(picture.m_bitCount, 4);
    EXPECT_EQ(picture.m_rowPadding, 3);
    EXPECT_EQ(picture.m_bitsSize, 4);
    EXPECT_EQ(func.GetDibPixel(picture, 2, 0), TableColour(3));

    // A file no plug-in decodes: no handles, the previous copy and size stay.
    folder.WriteText("c.txt", "no picture");
    BYTE* const before = picture.m_bits;
    EXPECT_EQ(func.LoadPicture(folder.File("c.txt").c_str(), picture), 0);
    EXPECT_EQ(picture.m_hInfo, nullptr);
    EXPECT_EQ(picture.m_hBits, nullptr);
    EXPECT_EQ(picture.m_lockedHeader, nullptr);
    EXPECT_EQ(HLOCAL{picture.m_info.hInfo}, nullptr);
    EXPECT_EQ(picture.m_bits, before);
    EXPECT_EQ(picture.m_width, 3);
    EXPECT_EQ(picture.m_bitCount, 4);
    EXPECT_EQ(func.LoadPicture(folder.File("missing.bmp").c_str(), picture), 0);
}

TEST(CImageFunc, RefusesAPluginResultShorterThanItsHeader)
{
    // The plug-in hands back one byte less than its rows need: the picture is refused instead of
    // copied from beyond the block, and the handles stay in the record until released.
    PluginFolder folder{"bmp.spi"};
    folder.Enter();
    CImageFunc func;
    WriteBmp(folder.File("a.bmp"), 5, 2, 24, {}, std::vector<BYTE>(32, 7));
    auto setShort = reinterpret_cast<void (*)(int)>(
        GetProcAddress(func.m_spiControl[0].m_hModule, "TestSetShortBits"));
    ASSERT_NE(setShort, nullptr);
    setShort(1);
    CDecodedPicture picture;
    EXPECT_EQ(func.LoadPicture(folder.File("a.bmp").c_str(), picture), 0);
    EXPECT_EQ(picture.m_bits, nullptr);
    EXPECT_NE(picture.m_hBits, nullptr);
    setShort(0);
    EXPECT_EQ(func.LoadPicture(folder.File("a.bmp").c_str(), picture), 1);
    EXPECT_EQ(func.GetDibPixel(picture, 4, 1), 0x070707);
}

TEST(CImageFunc, ColourTablesAreReadAsFarAsThePictureHasThem)
{
    // The plug-in hands back the table the file holds: biClrUsed entries, and no more than the bit
    // count indexes when the file names more. An index beyond the table reads black; nothing is
    // read past the blocks (the sanitizer build checks the reads and the plug-in's own copy).
    PluginFolder folder{"bmp.spi"};
    folder.Enter();
    CImageFunc func;
    struct Case {
        const char* file;
        int width, bitCount;
        std::vector<RGBQUAD> table;
        std::vector<BYTE> rows;
        std::vector<int> colours;
    };
    const Case cases[] = {
        {"short8.bmp", 4, 8, Table(3), {0, 2, 3, 255}, {TableColour(0), TableColour(2), 0, 0}},
        {"short4.bmp", 3, 4, Table(2), {0x10, 0x50, 0, 0}, {TableColour(1), TableColour(0), 0}},
        {"long8.bmp", 3, 8, Table(300), {255, 1, 0, 0}, {TableColour(255), TableColour(1), TableColour(0)}},
        {"long1.bmp", 2, 1, Table(5), {0b01000000, 0, 0, 0}, {TableColour(0), TableColour(1)}},
    };
    for (const Case& c : cases) {
        WriteBmp(folder.File(c.file), c.width, 1, c.bitCount, c.table, c.rows);
        CDecodedPicture picture;
        ASSERT_EQ(func.LoadPicture(folder.File(c.file).c_str(), picture), 1) << c.file;
        ImageGuard image{func};
        func.CreateRgbaImage(&image.image, c.width, 1);
        func.CopyDibToImage(picture, image.image);
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(func.GetDibPixel(picture, x, 0), c.colours[static_cast<size_t>(x)]) << c.file << " " << x;
            const int colour = c.colours[static_cast<size_t>(x)];
            const BYTE bgra[4] = {static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8),
                                  static_cast<BYTE>(colour), 255};
            EXPECT_EQ(std::memcmp(At(image.image, x, 0), bgra, 4), 0) << c.file << " " << x;
        }
    }

    // A header that names a short table, without a plug-in behind it: the same reading.
    HandMadeDib dib(3, 1, 8, 1, {1, 0, 9, 0}, Table(2));
    EXPECT_EQ(func.GetDibPixel(dib.picture, 0, 0), TableColour(1));
    EXPECT_EQ(func.GetDibPixel(dib.picture, 2, 0), 0);
}

TEST(CImageFunc, ColourTablesFollowTheHeadersOwnSize)
{
    // A plug-in hands back the header as the file has it: 40 bytes, or 108 and 124 for the later
    // layouts. The table follows the header's own size; a block too short for header and table, or a
    // header smaller than the 40-byte layout, is refused.
    PluginFolder folder{"bmp.spi"};
    folder.Enter();
    CImageFunc func;
    auto setShortInfo = reinterpret_cast<void (*)(int)>(
        GetProcAddress(func.m_spiControl[0].m_hModule, "TestSetShortInfo"));
    ASSERT_NE(setShortInfo, nullptr);
    struct Case {
        DWORD headerSize;
        int shortInfo;
        int loaded;
    };
    const Case cases[] = {{40, 0, 1}, {108, 0, 1}, {124, 0, 1}, {40, 1, 0}, {108, 1, 0}, {124, 1, 0}, {12, 0, 0}};
    const std::vector<BYTE> rows = {2, 0, 1, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.headerSize << (c.shortInfo ? " short" : ""));
        const std::string file = folder.File("t.bmp");
        WriteBmp(file, 3, 1, 8, Table(3), rows, c.headerSize);
        setShortInfo(c.shortInfo);
        CDecodedPicture picture;
        ASSERT_EQ(func.LoadPicture(file.c_str(), picture), c.loaded);
        if (c.loaded == 0) {
            EXPECT_EQ(picture.m_bits, nullptr);
            continue;
        }
        ImageGuard image{func};
        func.CreateRgbaImage(&image.image, 3, 1);
        func.CopyDibToImage(picture, image.image);
        for (int x = 0; x < 3; ++x) {
            const int colour = TableColour(rows[static_cast<size_t>(x)]);
            EXPECT_EQ(func.GetDibPixel(picture, x, 0), colour) << x;
            const BYTE bgra[4] = {static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8),
                                  static_cast<BYTE>(colour), 255};
            EXPECT_EQ(std::memcmp(At(image.image, x, 0), bgra, 4), 0) << x;
        }
    }
    setShortInfo(0);
}

TEST(CImageFunc, ReleaseHandlesGivesBackOnlyTheHandles)
{
    // Without handles nothing changes, also a picture information without its handle.
    CDecodedPicture picture;
    picture.m_bits = new BYTE[3]{1, 2, 3};
    picture.m_width = 1;
    picture.m_height = 1;
    picture.m_bitsSize = 3;
    picture.m_info.width = 7;
    picture.ReleaseHandles();
    EXPECT_EQ(picture.m_info.width, 7);
    EXPECT_NE(picture.m_bits, nullptr);

    // With handles: unlocked, freed, the information zeroed; bits and sizes stay.
    picture.m_hInfo = LocalAlloc(LHND, 40);
    picture.m_hBits = LocalAlloc(LHND, 4);
    picture.m_lockedHeader = static_cast<BITMAPINFOHEADER*>(LocalLock(picture.m_hInfo));
    picture.m_lockedBits = static_cast<BYTE*>(LocalLock(picture.m_hBits));
    picture.m_info.hInfo = LocalAlloc(LPTR, 8);
    picture.ReleaseHandles();
    EXPECT_EQ(picture.m_hInfo, nullptr);
    EXPECT_EQ(picture.m_hBits, nullptr);
    EXPECT_EQ(picture.m_lockedHeader, nullptr);
    EXPECT_EQ(picture.m_lockedBits, nullptr);
    EXPECT_EQ(HLOCAL{picture.m_info.hInfo}, nullptr);
    EXPECT_EQ(picture.m_info.width, 0);
    EXPECT_EQ(picture.m_bits[2], 3);
    EXPECT_EQ(picture.m_width, 1);
    EXPECT_EQ(picture.m_bitsSize, 3);
}

TEST(CImageFunc, GrayLevels)
{
    CImageFunc func;
    ImageGuard src{func};
    ImageGuard gray{func};
    func.CreateRgbaImage(&src.image, 259, 1);
    func.CreateGrayImage(&gray.image, 259, 1);
    for (int v = 0; v < 256; ++v) {
        BYTE* p = At(src.image, v, 0);
        p[0] = p[1] = p[2] = static_cast<BYTE>(v);
    }
    // Pure blue, green and red in bytes 0, 1 and 2.
    const BYTE pure[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int i = 0; i < 3; ++i) {
        std::memcpy(At(src.image, 256 + i, 0), pure[i], 3);
    }
    func.ConvertToGray(src.image, gray.image);

    EXPECT_EQ(*At(gray.image, 1, 0), 0);
    EXPECT_EQ(*At(gray.image, 2, 0), 1);
    EXPECT_EQ(*At(gray.image, 4, 0), 3);
    EXPECT_EQ(*At(gray.image, 255, 0), 255);
    int lowered = 0;
    for (int v = 0; v < 256; ++v) {
        const int g = *At(gray.image, v, 0);
        ASSERT_TRUE(g == v || g == v - 1) << v;
        lowered += g == v - 1;
    }
    EXPECT_EQ(lowered, 65);
    EXPECT_EQ(*At(gray.image, 256, 0), 29);  // 255 * 0.114
    EXPECT_EQ(*At(gray.image, 257, 0), 149); // 255 * 0.587
    EXPECT_EQ(*At(gray.image, 258, 0), 76);  // 255 * 0.299
}

TEST(CImageFunc, SplitsAndMergesPlanes)
{
    CImageFunc func;
    ImageGuard src{func};
    ImageGuard dst{func};
    ImageGuard planes[3] = {{func}, {func}, {func}};
    func.CreateRgbaImage(&src.image, 4, 3);
    func.CreateRgbaImage(&dst.image, 4, 3);
    for (ImageGuard& plane : planes) {
        func.CreateGrayImage(&plane.image, 4, 3);
    }
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            BYTE* p = At(src.image, x, y);
            p[0] = static_cast<BYTE>(10 * y + x);       // blue
            p[1] = static_cast<BYTE>(100 + 10 * y + x); // green
            p[2] = static_cast<BYTE>(200 + 10 * y + x); // red
            p[3] = 1;
        }
    }
    func.SplitPlanes(src.image, planes[0].image, planes[1].image, planes[2].image);
    EXPECT_EQ(*At(planes[0].image, 3, 2), 223);
    EXPECT_EQ(*At(planes[1].image, 3, 2), 123);
    EXPECT_EQ(*At(planes[2].image, 3, 2), 23);

    // The region of r decides, even when dst carries another; dst's alpha is never written.
    std::unique_ptr<IplROI, void (*)(IplROI*)> onR(iplCreateROI(0, 1, 1, 2, 1), iplDeleteROI);
    std::unique_ptr<IplROI, void (*)(IplROI*)> onDst(iplCreateROI(0, 0, 0, 4, 3), iplDeleteROI);
    planes[0].image->roi = onR.get();
    dst.image->roi = onDst.get();
    func.MergePlanes(planes[0].image, planes[1].image, planes[2].image, dst.image);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inside = y == 1 && (x == 1 || x == 2);
            const BYTE* p = At(dst.image, x, y);
            const BYTE* s = At(src.image, x, y);
            EXPECT_EQ(std::memcmp(p, inside ? s : (const BYTE*)"\xFF\xFF\xFF", 3), 0) << x << "," << y;
            EXPECT_EQ(p[3], 255);
        }
    }

    // Without a region on r, dst's region decides.
    planes[0].image->roi = nullptr;
    iplSetROI(onDst.get(), 0, 3, 0, 1, 3);
    func.MergePlanes(planes[0].image, planes[1].image, planes[2].image, dst.image);
    EXPECT_EQ(std::memcmp(At(dst.image, 3, 0), At(src.image, 3, 0), 3), 0);
    EXPECT_EQ(*At(dst.image, 0, 0), 255);
    dst.image->roi = nullptr;
}

TEST(CImageFunc, GrayOfEveryColourIsTheFormula)
{
    // All 2^24 colours, in rows whose width is no multiple of 16 so that every row also ends in
    // pixels outside the wide steps; alpha varies and must not matter.
    constexpr int kColours = 1 << 24;
    constexpr int kWidth = 4093;
    constexpr int kHeight = (kColours + kWidth - 1) / kWidth;
    CImageFunc func;
    ImageGuard src{func};
    ImageGuard gray{func};
    func.CreateRgbaImage(&src.image, kWidth, kHeight);
    func.CreateGrayImage(&gray.image, kWidth, kHeight);
    const auto colourAt = [](int x, int y) { return (y * kWidth + x) % kColours; };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int c = colourAt(x, y);
            BYTE* p = At(src.image, x, y);
            p[0] = static_cast<BYTE>(c);
            p[1] = static_cast<BYTE>(c >> 8);
            p[2] = static_cast<BYTE>(c >> 16);
            p[3] = static_cast<BYTE>(x * 7 + y);
        }
    }
    func.ConvertToGray(src.image, gray.image);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int c = colourAt(x, y);
            const double blue = c & 0xFF;
            const double green = (c >> 8) & 0xFF;
            const double red = c >> 16;
            const int expected = static_cast<int>((green * 0.587 + red * 0.299) + blue * 0.114);
            if (*At(gray.image, x, y) != expected && wrong++ < 5) {
                ADD_FAILURE() << "colour 0x" << std::hex << c << std::dec << ": " << int{*At(gray.image, x, y)}
                              << " instead of " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(CImageFunc, SplitAndMergeOfWidePicturesMatchThePlainRule)
{
    // Widths around the 16-pixel steps, regions at odd places and beyond the right edge.
    struct Case {
        int width, height;
        bool region;
        int x, y, w, h;
    };
    const Case cases[] = {
        {1, 2, false, 0, 0, 0, 0},     {15, 3, false, 0, 0, 0, 0},  {16, 2, false, 0, 0, 0, 0},
        {17, 2, false, 0, 0, 0, 0},    {100, 4, true, 3, 1, 33, 2}, {100, 5, true, 20, 2, 200, 9},
        {600, 700, false, 0, 0, 0, 0}, // shared out in bands of rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        CImageFunc func;
        ImageGuard src{func};
        ImageGuard dst{func};
        ImageGuard planes[3] = {{func}, {func}, {func}};
        func.CreateRgbaImage(&src.image, c.width, c.height);
        func.CreateRgbaImage(&dst.image, c.width, c.height);
        for (ImageGuard& plane : planes) {
            func.CreateGrayImage(&plane.image, c.width, c.height);
        }
        const auto level = [](int x, int y, int i) { return static_cast<BYTE>(x * 31 + y * 17 + i * 89); };
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                for (int i = 0; i < 4; ++i) {
                    At(src.image, x, y)[i] = level(x, y, i);
                }
                At(dst.image, x, y)[3] = level(x, y, 7);
            }
        }
        func.SplitPlanes(src.image, planes[0].image, planes[1].image, planes[2].image);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                for (int i = 0; i < 3; ++i) {
                    ASSERT_EQ(*At(planes[i].image, x, y), level(x, y, 2 - i)) << x << "," << y << " plane " << i;
                }
            }
        }

        std::unique_ptr<IplROI, void (*)(IplROI*)> roi(iplCreateROI(0, c.x, c.y, c.w, c.h), iplDeleteROI);
        planes[0].image->roi = c.region ? roi.get() : nullptr;
        func.MergePlanes(planes[0].image, planes[1].image, planes[2].image, dst.image);
        planes[0].image->roi = nullptr;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool inside = !c.region || (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h);
                const BYTE* p = At(dst.image, x, y);
                for (int i = 0; i < 3; ++i) {
                    ASSERT_EQ(p[i], inside ? level(x, y, i) : 255) << x << "," << y << " byte " << i;
                }
                ASSERT_EQ(p[3], level(x, y, 7)) << x << "," << y;
            }
        }
    }
}

// The copy of a whole picture gives every pixel GetDibPixel gives, bytes 0 to 2 only: for every
// bit count, rows from the bottom and from the top, padding, bits that end inside a row, pictures
// wider or narrower than the image, and one large enough to be shared out in bands of rows.
TEST(CImageFunc, CopiesDibsPixelForPixel)
{
    struct Case {
        int width, height, bitCount, padding, imageWidth, imageHeight;
        bool withHeader;
        int missingBytes; // bytes cut from the end of the bits
    };
    const Case cases[] = {
        {5, 3, 24, 1, 5, 3, true, 0},         {5, -3, 24, 1, 5, 3, true, 0},
        {4, 3, 24, 0, 4, 3, false, 0},        {3, 4, 32, 0, 3, 4, true, 0},
        {7, 3, 8, 1, 7, 3, true, 0},          {9, 2, 4, 3, 9, 2, true, 0},
        {19, 3, 1, 1, 19, 3, true, 0},        {5, 3, 24, 1, 5, 3, true, 7},
        {9, 3, 4, 3, 9, 3, true, 5},          {6, 4, 24, 2, 4, 2, true, 0},
        {4, 2, 24, 0, 6, 4, true, 0},         {3, 3, 16, 2, 3, 3, true, 0},
        {700, 500, 24, 0, 700, 500, true, 0}, {700, -500, 8, 0, 700, 500, true, 1000},
    };
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<BYTE>(seed >> 16);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << "x" << c.bitCount << " cut " << c.missingBytes);
        const int rows = c.height < 0 ? -c.height : c.height;
        const long long pixelBytes = c.bitCount == 32   ? 4LL * c.width
                                     : c.bitCount == 24 ? 3LL * c.width
                                     : c.bitCount == 8  ? c.width
                                     : c.bitCount == 4  ? c.width / 2
                                                        : c.width / 8;
        std::vector<BYTE> bits(static_cast<size_t>((pixelBytes + c.padding) * rows - c.missingBytes));
        for (BYTE& b : bits) {
            b = next();
        }
        std::vector<RGBQUAD> table;
        for (int i = 0; i < (c.bitCount <= 8 ? 1 << c.bitCount : 0); ++i) {
            table.push_back(RGBQUAD{next(), next(), next(), next()});
        }
        HandMadeDib dib(c.width, c.height, c.bitCount, c.padding, bits, table);
        if (!c.withHeader) {
            dib.picture.m_lockedHeader = nullptr;
        }
        CImageFunc func;
        ImageGuard image{func};
        func.CreateRgbaImage(&image.image, c.imageWidth, c.imageHeight);
        func.CopyDibToImage(dib.picture, image.image);
        for (int y = 0; y < c.imageHeight; ++y) {
            for (int x = 0; x < c.imageWidth; ++x) {
                const BYTE* p = At(image.image, x, y);
                const bool inside = x < c.width && y < rows;
                const int colour = inside ? func.GetDibPixel(dib.picture, x, y) : 0xFFFFFF;
                ASSERT_EQ(p[0], colour >> 16) << x << "," << y;
                ASSERT_EQ(p[1], (colour >> 8) & 0xFF) << x << "," << y;
                ASSERT_EQ(p[2], colour & 0xFF) << x << "," << y;
                ASSERT_EQ(p[3], 255) << x << "," << y;
            }
        }
    }
}
