// A lossless WebP stream read as far as its decoder reads it before it sizes its prefix-code
// tables: the transforms with their sub-images, the colour cache and the entropy image, whose
// values name the group of prefix codes each block of the picture is decoded with. The sub-images
// are decoded symbol by symbol as the decoder does (prefix codes, backward references through the
// distance map, the colour cache), so that the bits after them are the decoder's; only the entropy
// image's values are kept.
#include "platform/cv/WebpLosslessGroups.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kLiteralCodes = 256;
constexpr int kLengthCodes = 24;
constexpr int kDistanceCodes = 40;
constexpr int kCodesPerGroup = 5;
constexpr int kLongestCode = 15;
constexpr int kCodeLengthCodes = 19;
constexpr int kMaxCacheBits = 11;
// The largest entropy image decoded here (4 MiB of values).
constexpr long long kMaxEntropyBlocks = 1LL << 20;

// The decoder's table entries per group, by colour cache bits (its worst case for each alphabet
// at 8 bits of root table), its entry of 4 bytes and its record of a group (five table pointers,
// four flags and a packed table of 64 entries of 8 bytes).
constexpr int kFixedTableSize = 630 * 3 + 410;
constexpr std::array<int, 12> kTableSize = {
    kFixedTableSize + 654,  kFixedTableSize + 656,  kFixedTableSize + 658,  kFixedTableSize + 662,
    kFixedTableSize + 670,  kFixedTableSize + 686,  kFixedTableSize + 718,  kFixedTableSize + 782,
    kFixedTableSize + 912,  kFixedTableSize + 1168, kFixedTableSize + 1680, kFixedTableSize + 2704};
constexpr long long kTableEntryBytes = 4;
constexpr long long kGroupRecordBytes = 5 * 8 + 4 * 4 + 64 * 8;
// Up to this many groups the decoder makes tables for every index up to the highest used;
// beyond, only for the indices used.
constexpr int kGroupsWithoutMapping = 1000;

constexpr std::array<int, kCodeLengthCodes> kCodeLengthOrder = {17, 18, 0, 1,  2,  3,  4,  5,  16, 6,
                                                                7,  8,  9, 10, 11, 12, 13, 14, 15};
constexpr std::array<std::uint8_t, 120> kCodeToPlane = {
    0x18, 0x07, 0x17, 0x19, 0x28, 0x06, 0x27, 0x29, 0x16, 0x1a, 0x26, 0x2a, 0x38, 0x05, 0x37, 0x39, 0x15, 0x1b, 0x36, 0x3a,
    0x25, 0x2b, 0x48, 0x04, 0x47, 0x49, 0x14, 0x1c, 0x35, 0x3b, 0x46, 0x4a, 0x24, 0x2c, 0x58, 0x45, 0x4b, 0x34, 0x3c, 0x03,
    0x57, 0x59, 0x13, 0x1d, 0x56, 0x5a, 0x23, 0x2d, 0x44, 0x4c, 0x55, 0x5b, 0x33, 0x3d, 0x68, 0x02, 0x67, 0x69, 0x12, 0x1e,
    0x66, 0x6a, 0x22, 0x2e, 0x54, 0x5c, 0x43, 0x4d, 0x65, 0x6b, 0x32, 0x3e, 0x78, 0x01, 0x77, 0x79, 0x53, 0x5d, 0x11, 0x1f,
    0x64, 0x6c, 0x42, 0x4e, 0x76, 0x7a, 0x21, 0x2f, 0x75, 0x7b, 0x31, 0x3f, 0x63, 0x6d, 0x52, 0x5e, 0x00, 0x74, 0x7c, 0x41,
    0x4f, 0x10, 0x20, 0x62, 0x6e, 0x30, 0x73, 0x7d, 0x51, 0x5f, 0x40, 0x72, 0x7e, 0x61, 0x6f, 0x50, 0x71, 0x7f, 0x60, 0x70};

// The stream's bits, least significant first, read from the file in blocks. Bits past the end
// read as zeros and mark the stream as overrun, as the decoder's reader does.
class BitReader {
public:
    BitReader(std::FILE* file, long long offset, long long length)
        : m_file(file), m_next(offset), m_left(std::max(0LL, length)), m_bitsLeft(m_left * 8)
    {
    }

    std::uint32_t Peek(int bits)
    {
        Fill();
        return static_cast<std::uint32_t>(m_value & ((1ULL << bits) - 1));
    }

    void Skip(int bits)
    {
        m_value >>= bits;
        m_count -= bits;
        m_bitsLeft -= bits;
    }

    std::uint32_t Read(int bits)
    {
        const std::uint32_t value = Peek(bits);
        Skip(bits);
        return value;
    }

    bool Overrun() const { return m_bitsLeft < 0; }

private:
    void Fill()
    {
        while (m_count <= 56) {
            if (m_at == m_end) {
                Load();
            }
            const std::uint64_t byte = m_at < m_end ? m_block[m_at++] : 0;
            m_value |= byte << m_count;
            m_count += 8;
        }
    }

    void Load()
    {
        m_at = 0;
        m_end = 0;
        const auto size = static_cast<std::size_t>(std::min<long long>(m_left, m_block.size()));
        if (size == 0 || fseeko(m_file, static_cast<off_t>(m_next), SEEK_SET) != 0) {
            return;
        }
        m_end = std::fread(m_block.data(), 1, size, m_file);
        m_next += static_cast<long long>(m_end);
        m_left -= static_cast<long long>(m_end);
        if (m_end < size) {
            // The file ends before the stream's length: no more bits.
            m_bitsLeft -= m_left * 8;
            m_left = 0;
        }
    }

    std::FILE* m_file;
    long long m_next;
    long long m_left;
    long long m_bitsLeft;
    std::vector<unsigned char> m_block = std::vector<unsigned char>(65536);
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    std::uint64_t m_value = 0;
    int m_count = 0;
};

// A prefix code as the decoder builds it from its code lengths: complete, or a single symbol,
// which takes no bits. Decoded through a table indexed by the next 15 bits.
class PrefixCode {
public:
    bool Build(const int* lengths, int size)
    {
        std::array<int, kLongestCode + 1> count{};
        int used = 0;
        int single = 0;
        for (int symbol = 0; symbol < size; ++symbol) {
            if (lengths[symbol] > kLongestCode) {
                return false;
            }
            ++count[lengths[symbol]];
            if (lengths[symbol] > 0) {
                ++used;
                single = symbol;
            }
        }
        if (used == 0) {
            return false;
        }
        if (used == 1) {
            m_single = single;
            return true;
        }
        m_single = -1;
        int open = 1;
        std::array<int, kLongestCode + 2> next{};
        for (int len = 1; len <= kLongestCode; ++len) {
            open = 2 * open - count[len];
            if (open < 0) {
                return false;
            }
            next[len + 1] = (next[len] + count[len]) << 1;
        }
        if (open != 0) {
            return false;
        }
        m_table.resize(std::size_t{1} << kLongestCode);
        for (int symbol = 0; symbol < size; ++symbol) {
            const int len = lengths[symbol];
            if (len == 0) {
                continue;
            }
            const int code = next[len]++;
            int reversed = 0;
            for (int bit = 0; bit < len; ++bit) {
                reversed |= ((code >> bit) & 1) << (len - 1 - bit);
            }
            for (int index = reversed; index < (1 << kLongestCode); index += 1 << len) {
                m_table[static_cast<std::size_t>(index)] = static_cast<std::uint32_t>(symbol | len << 16);
            }
        }
        return true;
    }

    int Read(BitReader& bits) const
    {
        if (m_single >= 0) {
            return m_single;
        }
        const std::uint32_t entry = m_table[bits.Peek(kLongestCode)];
        bits.Skip(static_cast<int>(entry >> 16));
        return static_cast<int>(entry & 0xFFFF);
    }

    bool Single() const { return m_single >= 0; }

private:
    int m_single = -1;
    std::vector<std::uint32_t> m_table;
};

// Reads one prefix code of the given alphabet, simple or from coded code lengths.
bool ReadPrefixCode(BitReader& bits, int alphabet, PrefixCode& code)
{
    std::vector<int> lengths(static_cast<std::size_t>(std::max(alphabet, kLiteralCodes)), 0);
    if (bits.Read(1) != 0) {
        const int symbols = static_cast<int>(bits.Read(1)) + 1;
        const int firstBits = bits.Read(1) != 0 ? 8 : 1;
        lengths[bits.Read(firstBits)] = 1;
        if (symbols == 2) {
            lengths[bits.Read(8)] = 1;
        }
    } else {
        std::array<int, kCodeLengthCodes> codeLengths{};
        const int count = static_cast<int>(bits.Read(4)) + 4;
        if (count > kCodeLengthCodes) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            codeLengths[static_cast<std::size_t>(kCodeLengthOrder[static_cast<std::size_t>(i)])] =
                static_cast<int>(bits.Read(3));
        }
        PrefixCode lengthCode;
        if (!lengthCode.Build(codeLengths.data(), kCodeLengthCodes)) {
            return false;
        }
        int tokens = alphabet;
        if (bits.Read(1) != 0) {
            const int width = 2 + 2 * static_cast<int>(bits.Read(3));
            tokens = 2 + static_cast<int>(bits.Read(width));
            if (tokens > alphabet) {
                return false;
            }
        }
        int previous = 8;
        for (int symbol = 0; symbol < alphabet && tokens-- > 0;) {
            const int len = lengthCode.Read(bits);
            if (len < 16) {
                lengths[static_cast<std::size_t>(symbol++)] = len;
                previous = len != 0 ? len : previous;
                continue;
            }
            static constexpr int kExtraBits[] = {2, 3, 7};
            static constexpr int kRepeatOffset[] = {3, 3, 11};
            const int repeat = static_cast<int>(bits.Read(kExtraBits[len - 16])) + kRepeatOffset[len - 16];
            if (symbol + repeat > alphabet) {
                return false;
            }
            std::fill_n(lengths.begin() + symbol, repeat, len == 16 ? previous : 0);
            symbol += repeat;
        }
    }
    return !bits.Overrun() && code.Build(lengths.data(), alphabet);
}

long long SubSampleSize(long long size, int bits)
{
    return (size + (1LL << bits) - 1) >> bits;
}

int CopyDistance(int symbol, BitReader& bits)
{
    if (symbol < 4) {
        return symbol + 1;
    }
    const int extra = (symbol - 2) >> 1;
    const int offset = (2 + (symbol & 1)) << extra;
    return offset + static_cast<int>(bits.Read(extra)) + 1;
}

long long PlaneCodeToDistance(long long width, int code)
{
    if (code > static_cast<int>(kCodeToPlane.size())) {
        return code - static_cast<long long>(kCodeToPlane.size());
    }
    const int plane = kCodeToPlane[static_cast<std::size_t>(code - 1)];
    const long long distance = (plane >> 4) * width + 8 - (plane & 0xF);
    return std::max(distance, 1LL);
}

// Decodes a sub-image of width x height (one group of codes, an optional colour cache). Its
// pixels are kept in `pixels` when given; otherwise only its bits are passed over.
bool DecodeSubImage(BitReader& bits, long long width, long long height, std::vector<std::uint32_t>* pixels)
{
    int cacheBits = 0;
    if (bits.Read(1) != 0) {
        cacheBits = static_cast<int>(bits.Read(4));
        if (cacheBits < 1 || cacheBits > kMaxCacheBits) {
            return false;
        }
    }
    const int cacheSize = cacheBits > 0 ? 1 << cacheBits : 0;
    std::array<PrefixCode, kCodesPerGroup> codes;
    const int alphabets[kCodesPerGroup] = {kLiteralCodes + kLengthCodes + cacheSize, kLiteralCodes, kLiteralCodes,
                                           kLiteralCodes, kDistanceCodes};
    for (int i = 0; i < kCodesPerGroup; ++i) {
        if (!ReadPrefixCode(bits, alphabets[i], codes[static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    const PrefixCode& green = codes[0];
    const long long total = width * height;
    std::vector<std::uint32_t> cache(static_cast<std::size_t>(pixels != nullptr ? cacheSize : 0));
    std::uint32_t* out = nullptr;
    if (pixels != nullptr) {
        pixels->assign(static_cast<std::size_t>(total), 0);
        out = pixels->data();
    }
    const auto cached = [&](long long from, long long to) {
        for (long long i = from; out != nullptr && cacheBits > 0 && i < to; ++i) {
            cache[(out[i] * 0x1e35a7bdU) >> (32 - cacheBits)] = out[i];
        }
    };
    // A green code of one literal or cache symbol, with single-symbol colours, takes no bits at
    // any pixel: there is nothing to pass over.
    if (pixels == nullptr && green.Single()) {
        const int code = green.Read(bits);
        const bool literal = code < kLiteralCodes && codes[1].Single() && codes[2].Single() && codes[3].Single();
        const bool fromCache = code >= kLiteralCodes + kLengthCodes && code < kLiteralCodes + kLengthCodes + cacheSize;
        if (literal || fromCache) {
            return !bits.Overrun();
        }
    }
    for (long long at = 0; at < total;) {
        const int code = green.Read(bits);
        if (code < kLiteralCodes) {
            const std::uint32_t red = static_cast<std::uint32_t>(codes[1].Read(bits));
            const std::uint32_t blue = static_cast<std::uint32_t>(codes[2].Read(bits));
            const std::uint32_t alpha = static_cast<std::uint32_t>(codes[3].Read(bits));
            if (out != nullptr) {
                out[at] = alpha << 24 | red << 16 | static_cast<std::uint32_t>(code) << 8 | blue;
                cached(at, at + 1);
            }
            ++at;
        } else if (code < kLiteralCodes + kLengthCodes) {
            const int length = CopyDistance(code - kLiteralCodes, bits);
            const int distanceCode = CopyDistance(codes[4].Read(bits), bits);
            const long long distance = PlaneCodeToDistance(width, distanceCode);
            if (at < distance || total - at < length) {
                return false;
            }
            if (out != nullptr) {
                for (long long i = at; i < at + length; ++i) {
                    out[i] = out[i - distance];
                }
                cached(at, at + length);
            }
            at += length;
        } else if (code < kLiteralCodes + kLengthCodes + cacheSize) {
            if (out != nullptr) {
                out[at] = cache[static_cast<std::size_t>(code - kLiteralCodes - kLengthCodes)];
                cached(at, at + 1);
            }
            ++at;
        } else {
            return false;
        }
        if (bits.Overrun()) {
            return false;
        }
    }
    return !bits.Overrun();
}

} // namespace

long long WebpLosslessGroupTableBytes(std::FILE* file, long long offset, long long length, int width, int height)
{
    if (file == nullptr || width < 1 || height < 1) {
        return -1;
    }
    BitReader bits(file, offset, length);
    long long xsize = width;
    const long long ysize = height;
    unsigned seen = 0;
    while (bits.Read(1) != 0) {
        const unsigned type = bits.Read(2);
        if ((seen & 1U << type) != 0) {
            return -1;
        }
        seen |= 1U << type;
        if (type == 0 || type == 1) {
            // Predictors or colour transforms, one per block.
            const int blockBits = static_cast<int>(bits.Read(3)) + 2;
            if (!DecodeSubImage(bits, SubSampleSize(xsize, blockBits), SubSampleSize(ysize, blockBits), nullptr)) {
                return -1;
            }
        } else if (type == 3) {
            // A colour table, whose indices are packed several to a pixel when few.
            const int colours = static_cast<int>(bits.Read(8)) + 1;
            const int packing = colours > 16 ? 0 : colours > 4 ? 1 : colours > 2 ? 2 : 3;
            xsize = SubSampleSize(xsize, packing);
            if (!DecodeSubImage(bits, colours, 1, nullptr)) {
                return -1;
            }
        }
    }
    int cacheBits = 0;
    if (bits.Read(1) != 0) {
        cacheBits = static_cast<int>(bits.Read(4));
        if (cacheBits < 1 || cacheBits > kMaxCacheBits) {
            return -1;
        }
    }
    long long groups = 1;
    long long mappingBytes = 0;
    if (bits.Read(1) != 0) {
        const int blockBits = static_cast<int>(bits.Read(3)) + 2;
        const long long blocksX = SubSampleSize(xsize, blockBits);
        const long long blocksY = SubSampleSize(ysize, blockBits);
        if (blocksX * blocksY > kMaxEntropyBlocks) {
            return -1;
        }
        std::vector<std::uint32_t> entropy;
        if (!DecodeSubImage(bits, blocksX, blocksY, &entropy)) {
            return -1;
        }
        std::vector<bool> used(1 << 16);
        long long highest = 0;
        long long distinct = 0;
        for (const std::uint32_t value : entropy) {
            const std::uint32_t group = value >> 8 & 0xFFFF;
            highest = std::max<long long>(highest, group);
            if (!used[group]) {
                used[group] = true;
                ++distinct;
            }
        }
        groups = highest + 1;
        if (groups > kGroupsWithoutMapping || groups > xsize * ysize) {
            mappingBytes = groups * 4;
            groups = distinct;
        }
    }
    if (bits.Overrun()) {
        return -1;
    }
    const long long tables = groups * (kTableSize[static_cast<std::size_t>(cacheBits)] * kTableEntryBytes +
                                       kGroupRecordBytes);
    const long long codeLengths = (kLiteralCodes + kLengthCodes + (cacheBits > 0 ? 1LL << cacheBits : 0)) * 4;
    return tables + mappingBytes + codeLengths;
}
