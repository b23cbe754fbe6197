// Image files through OpenCV's codecs, copied into (or viewed from) ipl image records.
#include "platform/cv/ImageFile.h"

#include "platform/ipl/IplViews.h"
#include "platform/win/FileReplace.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The extension after the last dot of the file name (not of a folder), in lower case.
std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool IsWritableFormat(const std::string& ext)
{
    static const char* const known[] = {"jpg", "jpeg", "bmp", "png", "tif", "tiff"};
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return ext == k; });
}

// A new 3-channel record of width by height (blue, green, red), or null when none can be made.
IplImage* NewColourRecord(int width, int height)
{
    IplImage* image = iplCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", IPL_DATA_ORDER_PIXEL, IPL_ORIGIN_TL,
                                           IPL_ALIGN_4BYTES, width, height);
    if (image == nullptr) {
        return nullptr;
    }
    iplAllocateImage(image, 0, 0);
    if (image->imageData == nullptr) {
        cvReleaseImage(&image);
        return nullptr;
    }
    return image;
}

// A new record holding a copy of a decoded 3-channel picture, or null when none can be made.
IplImage* RecordFromMat(const cv::Mat& decoded)
{
    IplImage* image = NewColourRecord(decoded.cols, decoded.rows);
    if (image == nullptr) {
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(decoded.cols) * 3;
    for (int y = 0; y < decoded.rows; ++y) {
        std::memcpy(image->imageData + static_cast<size_t>(y) * image->widthStep, decoded.ptr(y), rowBytes);
    }
    return image;
}

// Gives the decoder the pixels of a new record as the matrix it decodes into, so that a picture
// goes straight into its record: a 12-megapixel picture then needs no second buffer of 36 MB to
// be written once and copied. The record is made when the decoder asks for its matrix, once the
// file's header has given the size. The matrix never frees the pixels: the record keeps them,
// and the allocator frees a record nobody took.
class RecordAllocator : public cv::MatAllocator {
public:
    RecordAllocator() = default;
    RecordAllocator(const RecordAllocator&) = delete;
    RecordAllocator& operator=(const RecordAllocator&) = delete;
    ~RecordAllocator() override { cvReleaseImage(&m_record); }

    // The record behind the decoded matrix, handed over to the caller; null when the matrix does
    // not lie in it (the decoder made a matrix of its own).
    IplImage* Take(const cv::Mat& decoded)
    {
        if (m_record == nullptr || decoded.data != reinterpret_cast<uchar*>(m_record->imageData) ||
            decoded.cols != m_record->width || decoded.rows != m_record->height) {
            return nullptr;
        }
        IplImage* record = m_record;
        m_record = nullptr;
        return record;
    }

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override
    {
        // Anything but one colour picture is left to OpenCV's own allocator, which takes over
        // when this one throws.
        if (dims != 2 || type != CV_8UC3 || data != nullptr || step == nullptr || m_record != nullptr) {
            throw std::bad_alloc();
        }
        m_record = NewColourRecord(sizes[1], sizes[0]);
        if (m_record == nullptr) {
            throw std::bad_alloc();
        }
        step[0] = static_cast<size_t>(m_record->widthStep);
        step[1] = 3;
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = reinterpret_cast<uchar*>(m_record->imageData);
        u->size = static_cast<size_t>(m_record->imageSize);
        return u;
    }

    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData* u) const override { delete u; }

private:
    mutable IplImage* m_record = nullptr;
};

// The whole content of a regular file; false when it is not one or cannot be read in full.
bool ReadRegularFile(const char* path, std::vector<uchar>& bytes)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        ok = done == bytes.size();
    }
    close(fd);
    return ok;
}

// True when the bytes are a JPEG whose markers lead, segment by segment, to its end-of-image
// marker in its last two bytes. The decoder then never asks for a byte beyond the data, and it
// decodes the bytes from memory exactly as it decodes the file. A JPEG cut short is not one: the
// decoder makes up its missing rows differently when it reads from memory.
bool IsCompleteJpeg(const std::vector<uchar>& bytes)
{
    const size_t n = bytes.size();
    if (n < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[n - 2] != 0xFF || bytes[n - 1] != 0xD9) {
        return false;
    }
    size_t pos = 2;
    while (pos < n) {
        if (bytes[pos] != 0xFF) {
            ++pos; // coded data of a scan, or stray bytes the decoder skips
            continue;
        }
        size_t at = pos + 1;
        while (at < n && bytes[at] == 0xFF) {
            ++at; // fill bytes
        }
        if (at == n) {
            return false;
        }
        const uchar code = bytes[at];
        pos = at + 1;
        if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            continue; // a stuffed zero, or a marker without a segment
        }
        if (code == 0xD9) {
            return pos == n; // anything after the end of the image is not read the same way
        }
        if (code == 0xD8 || n - pos < 2) {
            return false;
        }
        const size_t length = static_cast<size_t>(bytes[pos]) << 8 | bytes[pos + 1];
        if (length < 2) {
            return false;
        }
        pos += length;
    }
    return false;
}

} // namespace

IplImage* cvLoadImage(const char* path, int iscolor)
{
    if (path == nullptr || iscolor != 1) {
        return nullptr;
    }
    try {
        // Rows stay in the order the file stores them, whatever orientation tag it carries, so
        // that a picture decodes to the same rows as through the plug-ins.
        const int flags = cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION;
        std::vector<uchar> bytes;
        if (!ReadRegularFile(path, bytes) || !IsCompleteJpeg(bytes)) {
            // The decoder reads the file itself into a picture of its own, which is copied.
            const cv::Mat decoded = cv::imread(path, flags);
            if (decoded.empty() || decoded.type() != CV_8UC3) {
                return nullptr;
            }
            return RecordFromMat(decoded);
        }
        // A whole JPEG, the usual photo, is decoded from memory straight into its record.
        RecordAllocator allocator;
        cv::Mat decoded; // released before the allocator
        decoded.allocator = &allocator;
        cv::imdecode(bytes, flags, &decoded);
        if (decoded.empty() || decoded.type() != CV_8UC3) {
            return nullptr;
        }
        IplImage* record = allocator.Take(decoded);
        return record != nullptr ? record : RecordFromMat(decoded);
    } catch (...) {
        // OpenCV's own exceptions and a failed allocation alike mean the file could not be loaded.
        return nullptr;
    }
}

int cvSaveImage(const char* path, const IplImage* image)
{
    if (path == nullptr || !IsWritableFormat(LowerExtension(path)) || image == nullptr ||
        (image->nChannels != 3 && image->nChannels != 4)) {
        return 0;
    }
    try {
        const cv::Mat region = ipl_detail::RegionMat(image);
        if (region.empty()) {
            return 0;
        }
        cv::Mat bgr = region;
        if (region.channels() == 4) {
            cv::cvtColor(region, bgr, cv::COLOR_BGRA2BGR);
        }
        // Encoded in memory first, the picture replaces the file whole or not at all.
        std::vector<uchar> encoded;
        if (!cv::imencode("." + LowerExtension(path), bgr, encoded)) {
            return 0;
        }
        return ReplaceFileWhole(path, encoded.data(), encoded.size()) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void cvReleaseImage(IplImage** image)
{
    if (image == nullptr || *image == nullptr) {
        return;
    }
    iplDeallocate(*image, IPL_IMAGE_HEADER | IPL_IMAGE_DATA);
    *image = nullptr;
}
