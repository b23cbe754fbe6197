#include "document/CPastiqDoc.h"

#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "document/CSurfPt.h"
#include "fill/CTeachEdge.h"
#include "platform/afx/CArchive.h"
#include "platform/afx/CFileException.h"
#include "platform/afx/CWaitCursor.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/cv/ImageFile.h"
#include "platform/cv/ImageFileSize.h"
#include "platform/ipl/IplImagePtr.h"
#include "platform/win/FileHead.h"
#include "platform/win/LocalMemory.h"

namespace {

constexpr char kMagicLine[] = "-psq1.0-";
constexpr char kEndTag[] = "EOF";
constexpr UINT kValueLineMax = 255; // the longest value line read, in bytes
constexpr size_t kPathMax = 4095;   // the longest path the system allows, in bytes

// Rows, marks and offsets from a work-state file are kept within this distance of 0, so that no
// sum or product of them with image sizes can overflow an int.
constexpr int kFileValueLimit = 1 << 20;
constexpr int kTrimMax = 20;
constexpr int kAdjustLimit = 255;

// The size fit and the marks of a work-state file accept image 2's scale in this range.
constexpr double kScaleMin = 0.4;
constexpr double kScaleMax = 2.5;

constexpr char kBadFormat[] = "ﾌｧｲﾙ形式が無効です。作業状態は読み込まれません";
constexpr char kCannotOpen1[] = "画像ﾌｧｲﾙ1が開けません：";
constexpr char kCannotOpen2[] = "画像ﾌｧｲﾙ2が開けません：";
constexpr char kCannotSave[] = "画像ﾌｧｲﾙを保存できません：";
constexpr char kPathNotStorable[] = "作業状態に保存できないﾌｧｲﾙ名です：";
constexpr char kTopNegative[] = "画像調整上の設定値がﾏｲﾅｽです。";
constexpr char kBottomOutside[] = "画像調整下の設定値が画面外です。";
constexpr char kLeftOrder[] = "左画像の画像ｻｲｽﾞ調整の設定の上下関係が不正です。";
constexpr char kRightOrder[] = "右画像の画像ｻｲｽﾞ調整の設定の上下関係が不正です。";
constexpr char kScaleTooLarge[] = "ﾌﾟﾛｸﾞﾗﾑ内部でのｻｲｽﾞ変更は2倍までです。調整の配置を確認してください。"
                                  "他のｿﾌﾄで画像ｻｲｽﾞを調整してください。";
constexpr char kScaleTooSmall[] = "ﾌﾟﾛｸﾞﾗﾑ内部でのｻｲｽﾞ変更は1/2倍までです。調整の配置を確認してください。"
                                  "他のｿﾌﾄで画像ｻｲｽﾞを調整してください。";

// The composite's file types, in the order of the save dialog's filter.
constexpr std::array<const char*, 4> kSaveExtensions = {"jpg", "bmp", "png", "tif"};
// Extensions whose format the image writer knows.
constexpr std::array<std::string_view, 6> kImageExtensions = {"jpg", "jpeg", "bmp", "png", "tif", "tiff"};

void ShowMessage(const char* text, const CString& detail = CString())
{
    AfxMessageBox((CString(text) + detail).c_str());
}

// Ratio of the distances between the marks on image 1 and on image 2: (R2[0] - R1[0]) /
// (R2[1] - R1[1]). The differences are exact in double for every pair of ints.
double MarkRatio(const int r1[2], const int r2[2])
{
    return (static_cast<double>(r2[0]) - r1[0]) / (static_cast<double>(r2[1]) - r1[1]);
}

// Truncation toward zero, held inside the int range.
int TruncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

bool ScaleAccepted(double scale)
{
    return scale >= kScaleMin && scale <= kScaleMax; // false for NaN
}

// The intersection of the record's region with its working image is empty.
bool RegionIsEmpty(const CSourceImage& record)
{
    const IplROI& r = *record.m_roi;
    const int left = std::max(r.xOffset, 0);
    const int top = std::max(r.yOffset, 0);
    const long long right = std::min<long long>(static_cast<long long>(r.xOffset) + r.width,
                                                record.m_working->width);
    const long long bottom = std::min<long long>(static_cast<long long>(r.yOffset) + r.height,
                                                 record.m_working->height);
    return right <= left || bottom <= top;
}

// Counts one plane inside the region with the document's table into a histogram of 256 bins.
void CountPlane(IplImage* plane, IplROI* roi, IplLUT* lut, IplLUT** lutList, int* bins, bool negativeAsZero)
{
    plane->roi = roi;
    iplComputeHisto(plane, lutList);
    for (int k = 0; k < 256; k++)
        bins[k] = negativeAsZero && lut->value[k] < 0 ? 0 : lut->value[k];
    plane->roi = nullptr;
}

// An RGBA image of width by height can be made: its bytes stay below 2^31.
bool RgbaImageFits(long long width, long long height)
{
    return width > 0 && height > 0 && 4 * width <= INT_MAX && height <= INT_MAX / (4 * width);
}

// A picture of width by height (as its header or its decoder gives them; 0 or less when unknown)
// that cannot be prepared. Image 1 sets the canvas, 3 w1 by 3 h1 RGBA pixels; image 2 needs an
// RGBA image of its own size (the canvas clips it, and its scaled working image is checked when
// it is made).
bool PictureTooLarge(long long width, long long height, bool setsCanvas)
{
    if (width <= 0 || height <= 0)
        return false;
    return setsCanvas
               ? !RgbaImageFits(3 * std::min<long long>(width, INT_MAX), 3 * std::min<long long>(height, INT_MAX))
               : !RgbaImageFits(width, height);
}

// Everything the preparation makes has its pixels.
bool IsPrepared(const CSourceImage& record)
{
    const auto made = [](const IplImage* image) { return image != nullptr && image->imageData != nullptr; };
    bool all = made(record.m_loaded) && made(record.m_working) && made(record.m_adjusted) && made(record.m_gray);
    for (int c = 0; c < 3; c++)
        all = all && made(record.m_planes[c]) && made(record.m_adjustedPlanes[c]) && made(record.m_tempPlanes[c]);
    return all;
}

// A record whose preparation failed keeps nothing of the picture: it counts as neither loaded
// nor prepared.
void DropPicture(CSourceImage& record)
{
    record.Reset();
    record.m_imageFunc.ReleaseImage(&record.m_loaded);
    record.m_picture.ReleaseHandles();
}

bool IsContentPixel(const unsigned char* p)
{
    return p[0] != 255 || p[1] != 255 || p[2] != 255;
}

// The extension of the path's file name, in lower case; empty when it has none.
std::string LowerExtension(const CString& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == CString::npos || (slash != CString::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

} // namespace

CPastiqDoc::CPastiqDoc()
    : m_moveX(0), m_moveY(0), m_trim1(0), m_trim2(0), m_teachMode(TEACH_NONE), m_showTeaching(1),
      m_gapFillThread(nullptr), m_composite(nullptr), m_currentBorder(nullptr), m_histLutPtr(nullptr), m_margin(20)
{
    m_histKeys = std::make_unique<int[]>(257);
    m_histCounts = std::make_unique<int[]>(256);
    for (int i = 0; i <= 256; i++)
        m_histKeys[i] = i;
    m_histLut.num = 257;
    m_histLut.key = m_histKeys.get();
    m_histLut.value = m_histCounts.get();
    m_histLut.factor = nullptr;
    m_histLut.interpolateType = 0;
    m_histLutPtr = &m_histLut;

    m_sysStep = GetSettingsValue("sys_step");
    m_sysHaba = GetSettingsValue("sys_haba");
    m_sysGosa = GetSettingsValue("sys_gosa");
    m_currentBorder = nullptr;
    m_resize1[0] = m_resize1[1] = -1;
    m_resize2[0] = m_resize2[1] = -1;
    m_sysLoad = GetProfileInt("Settings", "sys_load", 0);
    m_sysFitting = GetProfileInt("Settings", "sys_fitting", 0);
}

CPastiqDoc::~CPastiqDoc()
{
    m_histLut.key = nullptr;
    m_histLut.value = nullptr;
    m_histKeys.reset();
    m_histCounts.reset();
    m_drawFunc.DeleteAllEdges(m_gapFillParam.m_borders);
    m_currentBorder = nullptr;
    m_imageFunc.ReleaseImage(&m_composite);
}

int CPastiqDoc::GetSettingsValue(const char* entry)
{
    struct Ranged {
        std::string_view entry;
        int fallback;
        int low;
        int high;
    };
    // The defaults, and the ranges the settings page accepts.
    static constexpr Ranged kSettings[] = {
        {"sys_step", 1, 1, 999}, {"sys_haba", 5, 1, 100}, {"sys_gosa", 0, 0, 200}};
    for (const Ranged& r : kSettings) {
        if (r.entry != entry)
            continue;
        const int value = GetProfileInt("Settings", entry, r.fallback);
        return value < r.low || value > r.high ? r.fallback : value;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Command codes to the views

void CPastiqDoc::Broadcast(UINT message, int code)
{
    int value = code;
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CWnd* view = GetNextView(pos);
        view->SendMessage(message, 0, reinterpret_cast<LPARAM>(&value));
    }
}

void CPastiqDoc::SendViewCommand(int code)
{
    Broadcast(WM_VIEW_COMMAND, code);
}

void CPastiqDoc::SendLeftPaneCommand(int code)
{
    Broadcast(WM_LEFTPANE_COMMAND, code);
}

void CPastiqDoc::SendRightPaneCommand(int code)
{
    Broadcast(WM_RIGHTPANE_COMMAND, code);
}

// ---------------------------------------------------------------------------------------------
// Loading and preparing

int CPastiqDoc::DecodeInto(IplImage*& loaded, CDecodedPicture& picture, const CString& path, bool setsCanvas)
{
    // A picture that cannot be prepared is refused from its size, read before it is decoded (the
    // plug-in's picture information, the file's header), so that nothing of its size is made; a
    // size that only the decoder finds is checked as soon as it has it. A file whose header gives
    // no size the decoder would make is not decoded at all. Only a regular file is read at all:
    // opening a pipe would wait for a writer, and a device or a folder holds no picture; the
    // check opens nothing.
    const bool regular = IsRegularFile(path.c_str());
    if (m_sysLoad == 1) {
        if (!regular)
            return 0;
        PictureInfo info{};
        const int described = m_imageFunc.m_spiControl.GetPictureInfo(path.c_str(), &info);
        if (info.hInfo)
            LocalFree(info.hInfo);
        if (described == CSPIControl::kDecoded && PictureTooLarge(info.width, info.height, setsCanvas))
            return 0;
        if (m_imageFunc.LoadPicture(path.c_str(), picture) != 1)
            return 0;
        if (PictureTooLarge(picture.m_width, picture.m_height, setsCanvas)) {
            delete[] picture.m_bits;
            picture.m_bits = nullptr;
            picture.ReleaseHandles();
            return 0;
        }
        return 1;
    }
    long long width = 0;
    long long height = 0;
    const bool refused = !regular || !ReadImageFileSize(path.c_str(), &width, &height) ||
                         PictureTooLarge(width, height, setsCanvas);
    IplImage* decoded = refused ? nullptr : cvLoadImage(path.c_str(), 1);
    if (decoded && PictureTooLarge(decoded->width, decoded->height, setsCanvas))
        cvReleaseImage(&decoded);
    m_imageFunc.ReleaseImage(&loaded);
    loaded = decoded;
    picture.m_width = -1;
    picture.m_height = -1;
    return decoded ? 1 : 0;
}

int CPastiqDoc::LoadLeftImage(CString path)
{
    SendViewCommand(VC_RELEASE_DC);
    try {
        if (!DecodeInto(m_source1.m_loaded, m_source1.m_picture, path, true))
            return 0;
    } catch (const std::bad_alloc&) {
        DropPicture(m_source1); // no memory to decode it: not loaded
        return 0;
    }
    return PrepareLeftImage();
}

int CPastiqDoc::PrepareLeftImage()
{
    if (!PrepareRecord(m_source1)) {
        DropPicture(m_source1);
        return 0;
    }
    return 1;
}

bool CPastiqDoc::PrepareRecord(CSourceImage& record)
{
    // Running out of memory half-way leaves an unprepared record, as an image that cannot be made
    // does.
    try {
        record.Prepare();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return IsPrepared(record);
}

int CPastiqDoc::LoadRightImage(CString path, int fromWorkFile)
{
    try {
        if (!DecodeInto(m_source2.m_loaded, m_source2.m_picture, path, false))
            return 0;
    } catch (const std::bad_alloc&) {
        DropPicture(m_source2);
        return 0;
    }
    return PrepareRightImage(fromWorkFile);
}

struct CPastiqDoc::RightPlacement {
    int resize1[2];
    int resize2[2];
    int moveX;
    int moveY;
    double scale;
};

CPastiqDoc::RightPlacement CPastiqDoc::PlaceRightImage(const RightPlacement& current, int fromWorkFile,
                                                       int height1, int workingHeight1, int height2) const
{
    // height1 and height2 are the decoded pictures' heights the default marks take; workingHeight1
    // is image 1's working height, 0 while it has none.
    RightPlacement p = current;
    p.scale = 1.0;
    if (fromWorkFile == 1) {
        // Marks from a file are trusted only as far as they give a scale the size fit accepts.
        p.scale = MarkRatio(p.resize1, p.resize2);
        if (!ScaleAccepted(p.scale))
            p.scale = 1.0;
        // The canvas will take image 1's height as its margin: keep image 2 within the moves'
        // limits of that margin.
        if (workingHeight1 > 0) {
            p.moveX = std::clamp(p.moveX, 0, 2 * workingHeight1);
            p.moveY = std::clamp(p.moveY, -workingHeight1, workingHeight1);
        }
        return p;
    }
    if (p.resize1[0] == -1 && p.resize1[1] == -1 && p.resize2[0] == -1) {
        p.resize1[0] = 0;
        p.resize1[1] = 0;
        p.resize2[0] = height1;
        p.resize2[1] = height2;
    }
    if (m_sysFitting == 1) {
        p.scale = MarkRatio(p.resize1, p.resize2);
        if (!std::isfinite(p.scale) || p.scale <= 0.0)
            p.scale = 1.0;
        p.moveY = TruncateToInt(p.resize1[0] - p.resize1[1] * p.scale);
    }
    return p;
}

int CPastiqDoc::PrepareRightImage(int fromWorkFile)
{
    // A failed preparation leaves the marks, the offsets and the scale as a failed decode does.
    const RightPlacement before = {
        {m_resize1[0], m_resize1[1]}, {m_resize2[0], m_resize2[1]}, m_moveX, m_moveY, m_source2.m_scale};
    const CDecodedPicture& picture2 = m_source2.m_picture;
    const bool plugIn = picture2.m_width != -1 && picture2.m_height != -1;
    const int height1 = plugIn ? m_source1.m_picture.m_height
                               : (m_source1.m_loaded ? m_source1.m_loaded->height : 0);
    const int height2 = plugIn ? picture2.m_height : m_source2.m_loaded->height;
    const RightPlacement placed = PlaceRightImage(before, fromWorkFile, height1,
                                                  m_source1.m_working ? m_source1.m_working->height : 0, height2);
    auto apply = [this](const RightPlacement& p) {
        std::copy(p.resize1, p.resize1 + 2, m_resize1);
        std::copy(p.resize2, p.resize2 + 2, m_resize2);
        m_moveX = p.moveX;
        m_moveY = p.moveY;
        m_source2.m_scale = p.scale;
    };
    apply(placed);
    if (!PrepareRecord(m_source2)) {
        DropPicture(m_source2);
        apply(before);
        return 0;
    }

    if (!ShowNewPictures()) {
        LetGoOfPictures();
        return 0;
    }
    return 1;
}

bool CPastiqDoc::ShowNewPictures()
{
    // The views make the composite, the display surface, the panels' texts and the histograms
    // for the records' pictures; running out of memory there leaves them half made.
    try {
        SendViewCommand(VC_RESIZE_CANVAS);
        SendLeftPaneCommand(PC_RESET);
        SendRightPaneCommand(PC_RESET);
        SendViewCommand(VC_ADJUST_LEFT);
        SendViewCommand(VC_ADJUST_RIGHT);
        SendViewCommand(VC_REBUILD);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CPastiqDoc::LetGoOfPictures()
{
    // The views let go of the display first: it converts from the composite.
    SendViewCommand(VC_RELEASE_DC);
    m_imageFunc.ReleaseImage(&m_composite);
    DropPicture(m_source1);
    DropPicture(m_source2);
    m_quietRowCount = 0;
    try {
        SendLeftPaneCommand(PC_DISABLE);
        SendRightPaneCommand(PC_DISABLE);
    } catch (const std::bad_alloc&) {
        // The panels' commands act on the records, which hold no pictures now.
    }
}

void CPastiqDoc::ShowHeldPictures()
{
    if (!ShowNewPictures())
        LetGoOfPictures();
}

struct CPastiqDoc::DecodedPicture {
    IplImagePtr loaded;      // decoded by OpenCV
    CDecodedPicture picture; // decoded by the plug-ins; width and height -1 otherwise

    bool FromPlugIns() const { return picture.m_width != -1 && picture.m_height != -1; }
    int Width() const { return FromPlugIns() ? picture.m_width : loaded->width; }
    int Height() const { return FromPlugIns() ? picture.m_height : loaded->height; }
    // The record lets go of its decoded picture and takes this one.
    void MoveInto(CSourceImage& record)
    {
        record.m_imageFunc.ReleaseImage(&record.m_loaded);
        record.m_loaded = loaded.release();
        record.m_picture.Swap(picture);
    }
};

struct CPastiqDoc::StagedPictures {
    CSourceImage records[2];  // prepared apart from the document's records
    RightPlacement placement; // image 2's marks, offsets and scale
    int quietRows[QUIET_ROWS_MAX] = {};
    int quietRowCount = 0;
};

int CPastiqDoc::DecodePictures(const CString& file1, const CString& file2, const RightPlacement& placement,
                               int fromWorkFile, DecodedPicture& picture1, DecodedPicture& picture2)
{
    // A decoder that runs out of memory has not decoded the picture.
    const auto decodes = [this](DecodedPicture& picture, const CString& file, bool setsCanvas) {
        try {
            return DecodeInto(*picture.loaded.Out(), picture.picture, file, setsCanvas) != 0;
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
    if (!decodes(picture1, file1, true))
        return 1;
    // Image 1 is prepared at its own size; image 2 at the scale that its placement gives.
    const int height1 = picture1.Height();
    bool fits = decodes(picture2, file2, false);
    if (fits) {
        const double scale = PlaceRightImage(placement, fromWorkFile, height1, height1, picture2.Height()).scale;
        int width = 0;
        int height = 0;
        fits = CSourceImage::WorkingSize(picture2.Width(), picture2.Height(), scale, &width, &height);
    }
    return fits ? 0 : 2;
}

bool CPastiqDoc::StagePictures(const CString& file1, const CString& file2, const RightPlacement& placement,
                               int fromWorkFile, int trim1, int trim2, StagedPictures& staged)
{
    CSourceImage& record1 = staged.records[0];
    CSourceImage& record2 = staged.records[1];
    // The picture that failed (1 or 2), or 0.
    const int failed = [&] {
        DecodedPicture picture1;
        DecodedPicture picture2;
        if (const int picture = DecodePictures(file1, file2, placement, fromWorkFile, picture1, picture2))
            return picture;
        const int height1 = picture1.Height();
        picture1.MoveInto(record1);
        record1.m_scale = m_source1.m_scale;
        if (!PrepareRecord(record1))
            return 1;
        staged.placement =
            PlaceRightImage(placement, fromWorkFile, height1, record1.m_working->height, picture2.Height());
        picture2.MoveInto(record2);
        record2.m_scale = staged.placement.scale;
        if (!PrepareRecord(record2))
            return 2;
        try {
            staged.quietRowCount = QuietRows(record1, record2, trim1, trim2, staged.quietRows);
        } catch (const std::bad_alloc&) {
            return 2;
        }
        return 0;
    }();
    if (failed == 0)
        return true;
    // What was made is freed before the message, which needs memory of its own.
    DropPicture(record1);
    DropPicture(record2);
    ShowMessage(failed == 1 ? kCannotOpen1 : kCannotOpen2, failed == 1 ? file1 : file2);
    return false;
}

bool CPastiqDoc::InstallPictures(StagedPictures& staged)
{
    // The records take what was prepared for them, and hand their old pictures to `staged`, which
    // frees them.
    SendViewCommand(VC_RELEASE_DC);
    m_source1.SwapPicture(staged.records[0]);
    m_source2.SwapPicture(staged.records[1]);
    const RightPlacement& p = staged.placement;
    std::copy(p.resize1, p.resize1 + 2, m_resize1);
    std::copy(p.resize2, p.resize2 + 2, m_resize2);
    m_moveX = p.moveX;
    m_moveY = p.moveY;
    if (!ShowNewPictures()) {
        // The old pictures come back, and the new ones and whatever was made of the composite go
        // before anything is shown again.
        SendViewCommand(VC_RELEASE_DC);
        m_imageFunc.ReleaseImage(&m_composite);
        m_source1.SwapPicture(staged.records[0]);
        m_source2.SwapPicture(staged.records[1]);
        DropPicture(staged.records[0]);
        DropPicture(staged.records[1]);
        return false;
    }
    std::copy(staged.quietRows, staged.quietRows + staged.quietRowCount, m_quietRows);
    m_quietRowCount = staged.quietRowCount;
    return true;
}

void CPastiqDoc::FindQuietRows()
{
    m_quietRowCount = QuietRows(m_source1, m_source2, m_trim1, m_trim2, m_quietRows);
}

int CPastiqDoc::QuietRows(const CSourceImage& source1, const CSourceImage& source2, int trim1, int trim2,
                          int rowsFound[QUIET_ROWS_MAX])
{
    if (!source1.m_working || !source2.m_working)
        return 0;
    const int w1 = source1.m_working->width;
    const int h1 = source1.m_working->height;
    if (h1 <= 20)
        return 0;

    // Rows y = 0, 10, 20, ... below h1 - 20 are examined; row y's windows span rows y to y + 19.
    // Each keypoint inside a window's columns blocks the examined rows whose span holds it: the
    // multiples of 10 from above its row minus 20 up to its row. One pass over each list.
    const int rows = (h1 - 20 + 9) / 10;
    std::vector<char> blocked(static_cast<size_t>(rows), 0);
    // A point lies in the columns when left <= x < right.
    auto block = [&](const CObList& keypoints, int left, int right) {
        for (POSITION pos = keypoints.GetHeadPosition(); pos;) {
            const CPoint& p = static_cast<const CSurfPt*>(keypoints.GetNext(pos))->m_pt;
            if (p.x < left || p.x >= right || p.y < 0)
                continue;
            // 10k <= y < 10k + 20, with y >= 0: from floor((y - 20) / 10) + 1 to floor(y / 10).
            const long long first = std::max<long long>(0, (p.y + 10LL) / 10 - 2);
            const long long last = std::min<long long>(p.y / 10, rows - 1);
            for (long long k = first; k <= last; k++)
                blocked[static_cast<size_t>(k)] = 1;
        }
    };
    block(source1.m_keypoints, w1 - trim1 - 21, w1 - 1);
    block(source2.m_keypoints, trim2, trim2 + 20);
    int count = 0;
    for (int k = 0; k < rows; k++) {
        if (blocked[static_cast<size_t>(k)])
            continue;
        if (count == QUIET_ROWS_MAX)
            break; // the table is full: later rows are not kept
        rowsFound[count++] = 10 * k;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Size fit

void CPastiqDoc::OnApplySizeAdjust()
{
    // A running fill holds the composite and image 2's place: the command waits for its end.
    if (m_gapFillThread)
        return;
    if (!m_source1.m_working || !m_source2.m_working || !m_source1.m_loaded || !m_source2.m_loaded)
        return;
    const int a = m_resize1[0];
    const int b = m_resize1[1];
    const int c = m_resize2[0];
    const int d = m_resize2[1];
    const int h1 = m_source1.m_loaded->height;
    const int h2 = m_source2.m_loaded->height;

    if (a < 0 || b < 0) {
        ShowMessage(kTopNegative);
        return;
    }
    if (c > h1 - 1 || d > h2 - 1) {
        ShowMessage(kBottomOutside);
        return;
    }
    if (a >= c) {
        ShowMessage(kLeftOrder);
        return;
    }
    if (b >= d) {
        ShowMessage(kRightOrder);
        return;
    }

    const double s = MarkRatio(m_resize1, m_resize2);
    if (s > kScaleMax) {
        // A refused ratio leaves the scale of the last preparation in place.
        ShowMessage(kScaleTooLarge);
        return;
    }
    if (s < kScaleMin) {
        ShowMessage(kScaleTooSmall);
        return;
    }
    m_source2.m_scale = s;
    m_source2.Prepare();
    m_moveY = TruncateToInt(a - b * s);

    SendViewCommand(VC_RESIZE_CANVAS);
    SendViewCommand(VC_ADJUST_LEFT);
    SendViewCommand(VC_ADJUST_RIGHT);
    SendViewCommand(VC_REBUILD);
}

// ---------------------------------------------------------------------------------------------
// Seam-strip analysis

void CPastiqDoc::SetAnalysisRegion(CSourceImage& record, int type)
{
    if (!record.m_working || type != 0)
        return;
    iplSetROI(record.m_roi, 0, 0, 0, record.m_working->width, record.m_working->height);
}

void CPastiqDoc::ApplyAnalysisRegion(CSourceImage& record, int detach)
{
    if (!record.m_working)
        return;
    IplROI* roi = detach == 0 ? record.m_roi : nullptr;
    record.m_adjusted->roi = roi;
    for (int c = 0; c < 3; c++) {
        record.m_planes[c]->roi = roi;
        record.m_adjustedPlanes[c]->roi = roi;
        record.m_tempPlanes[c]->roi = roi;
    }
}

// A stretch (contrast > 0) acts on the shifted levels, a compression acts before the shift.
static bool ShiftBeforeContrast(int contrast)
{
    return contrast > 0;
}

// Contrast and brightness of one channel from its plane into its adjusted plane.
static void AdjustPlane(CImageFunc& func, CSourceImage& record, int c)
{
    const int k = record.m_contrast[c];
    const int b = record.m_bright[c];
    if (ShiftBeforeContrast(k)) {
        func.ApplyBrightness(record.m_planes[c], record.m_tempPlanes[c], b);
        func.ApplyContrast(record.m_tempPlanes[c], record.m_adjustedPlanes[c], k);
    } else {
        func.ApplyContrast(record.m_planes[c], record.m_tempPlanes[c], k);
        func.ApplyBrightness(record.m_tempPlanes[c], record.m_adjustedPlanes[c], b);
    }
}

void CPastiqDoc::ApplyAdjustments(CSourceImage& record)
{
    if (!record.m_working)
        return;
    for (int c = 0; c < 3; c++)
        AdjustPlane(m_imageFunc, record, c);
    m_imageFunc.MergePlanes(record.m_adjustedPlanes[0], record.m_adjustedPlanes[1], record.m_adjustedPlanes[2],
                            record.m_adjusted);
}

void CPastiqDoc::ComputeHistograms(CSourceImage& record)
{
    // A region that lies wholly outside the image leaves the histograms as they were.
    if (!record.m_working || RegionIsEmpty(record))
        return;
    for (int c = 0; c < 3; c++)
        CountPlane(record.m_adjustedPlanes[c], record.m_roi, &m_histLut, &m_histLutPtr, record.m_hist[1 + c],
                   false);
    m_imageFunc.ConvertToGray(record.m_adjusted, record.m_gray);
    CountPlane(record.m_gray, record.m_roi, &m_histLut, &m_histLutPtr, record.m_hist[0], true);
}

void CPastiqDoc::GetLuminanceRange(CSourceImage& record, int* low, int* high)
{
    if (!record.m_working)
        return;
    FindHistogramRange(record.m_hist[0], 0, low, high);
}

void CPastiqDoc::FindHistogramRange(const int table[256], int threshold, int* low, int* high)
{
    int first = -1;
    int last = -1;
    for (int k = 0; k < 256; k++) {
        if (table[k] > threshold) {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    if (first < 0)
        return;
    *low = first;
    *high = last;
}

void CPastiqDoc::AdjustChannel(CSourceImage& record, int channel, int threshold, int* low, int* high)
{
    if (!record.m_working || channel < 0 || channel > 2 || RegionIsEmpty(record))
        return;
    AdjustPlane(m_imageFunc, record, channel);
    IplImage* plane = record.m_adjustedPlanes[channel];
    plane->roi = record.m_roi;
    iplComputeHisto(plane, &m_histLutPtr);
    std::copy(m_histLut.value, m_histLut.value + 256, record.m_hist[1 + channel]);
    FindHistogramRange(record.m_hist[1 + channel], threshold, low, high);
}

void CPastiqDoc::CountChannelLevels(CSourceImage& record, int channel, int counts[256])
{
    if (!record.m_working || channel < 0 || channel > 2 || RegionIsEmpty(record))
        return;
    CountPlane(record.m_planes[channel], record.m_roi, &m_histLut, &m_histLutPtr, counts, false);
    ApplyAnalysisRegion(record, 1);
}

BYTE CPastiqDoc::ChannelLevel(int contrast, int bright, int level)
{
    if (ShiftBeforeContrast(contrast))
        return CImageFunc::ContrastLevel(contrast, CImageFunc::BrightnessLevel(bright, level));
    return CImageFunc::BrightnessLevel(bright, CImageFunc::ContrastLevel(contrast, level));
}

std::array<BYTE, 256> CPastiqDoc::ChannelLevels(int contrast, int bright)
{
    std::array<BYTE, 256> levels{};
    for (int v = 0; v < 256; v++)
        levels[static_cast<size_t>(v)] = ChannelLevel(contrast, bright, v);
    return levels;
}

void CPastiqDoc::AdjustCounts(const int counts[256], int contrast, int bright, int adjusted[256])
{
    std::fill(adjusted, adjusted + 256, 0);
    // A strip holds few of the levels: only those are taken through the adjustment.
    for (int v = 0; v < 256; v++)
        if (counts[v] != 0)
            adjusted[ChannelLevel(contrast, bright, v)] += counts[v];
}

void CPastiqDoc::UpdateImageAnalysis(CSourceImage& record, int* low, int* high)
{
    if (!record.m_working)
        return;
    ApplyAnalysisRegion(record, 0);
    ApplyAdjustments(record);
    ComputeHistograms(record);
    GetLuminanceRange(record, low, high);
    ApplyAnalysisRegion(record, 1);
}

void CPastiqDoc::UpdateChannelAnalysis(CSourceImage& record, int channel, int threshold, int* low, int* high)
{
    if (!record.m_working)
        return;
    ApplyAnalysisRegion(record, 0);
    AdjustChannel(record, channel, threshold, low, high);
    ApplyAnalysisRegion(record, 1);
}

// ---------------------------------------------------------------------------------------------
// Work-state file

namespace {

// A tag followed by one to three number lines, each held within [low, high].
struct NumberTag {
    const char* tag;
    int count;
    int low;
    int high;
};

constexpr int kLim = kFileValueLimit;
constexpr NumberTag kNumberTags[] = {
    {"[MOVEX]", 1, -kLim, kLim},
    {"[MOVEY]", 1, -kLim, kLim},
    {"[TRIM1]", 1, 0, kTrimMax},
    {"[TRIM2]", 1, 0, kTrimMax},
    {"[RESIZE1]", 2, -kLim, kLim},
    {"[RESIZE2]", 2, -kLim, kLim},
    {"[CONTRAST1]", 3, -kAdjustLimit, kAdjustLimit},
    {"[CONTRAST2]", 3, -kAdjustLimit, kAdjustLimit},
    {"[BRIGHT1]", 3, -kAdjustLimit, kAdjustLimit},
    {"[BRIGHT2]", 3, -kAdjustLimit, kAdjustLimit},
};

// The index of a number tag in kNumberTags.
constexpr size_t NumberTagIndex(std::string_view tag)
{
    size_t t = 0;
    while (t < std::size(kNumberTags) && kNumberTags[t].tag != tag)
        t++;
    return t;
}

// A work-state file holds at most this many boundaries: far more than anyone teaches, and few
// enough that the document's records of them (2 KB each) stay within a few tens of megabytes.
constexpr size_t kBoundaryMax = 10000;

// What a work-state file gives of one boundary: the row and the strength of either end.
struct BoundaryEnds {
    int y[2];
    int strength[2];
};

} // namespace

struct CPastiqDoc::WorkState {
    CString files[2];
    int numbers[std::size(kNumberTags)][3] = {};
    std::vector<BoundaryEnds> boundaries;
};

// A boundary list of records that are deleted with it, unless they were handed on.
struct CPastiqDoc::OwnedBoundaries {
    explicit OwnedBoundaries(CDrawFunc& drawFunc) : drawFunc(drawFunc) {}
    OwnedBoundaries(const OwnedBoundaries&) = delete;
    OwnedBoundaries& operator=(const OwnedBoundaries&) = delete;
    ~OwnedBoundaries() { drawFunc.DeleteAllEdges(list); }

    CDrawFunc& drawFunc;
    CObList list;
};

int& CPastiqDoc::NumberField(size_t tag, int index)
{
    // In the order of kNumberTags.
    int* const fields[][3] = {
        {&m_moveX},
        {&m_moveY},
        {&m_trim1},
        {&m_trim2},
        {&m_resize1[0], &m_resize1[1]},
        {&m_resize2[0], &m_resize2[1]},
        {&m_source1.m_contrast[0], &m_source1.m_contrast[1], &m_source1.m_contrast[2]},
        {&m_source2.m_contrast[0], &m_source2.m_contrast[1], &m_source2.m_contrast[2]},
        {&m_source1.m_bright[0], &m_source1.m_bright[1], &m_source1.m_bright[2]},
        {&m_source2.m_bright[0], &m_source2.m_bright[1], &m_source2.m_bright[2]},
    };
    static_assert(std::size(fields) == std::size(kNumberTags));
    return *fields[tag][index];
}

void CPastiqDoc::CaptureWorkState(WorkState& state)
{
    state.files[0] = m_source1.m_file;
    state.files[1] = m_source2.m_file;
    for (size_t t = 0; t < std::size(kNumberTags); t++)
        for (int i = 0; i < kNumberTags[t].count; i++)
            state.numbers[t][i] = NumberField(t, i);
    state.boundaries.clear();
}

void CPastiqDoc::MakeBoundaries(const WorkState& state, CObList& list)
{
    CTeachEdge ends{};
    ends.m_count = 2;
    for (const BoundaryEnds& b : state.boundaries) {
        std::copy(b.y, b.y + 2, ends.m_y);
        std::copy(b.strength, b.strength + 2, ends.m_strength);
        m_drawFunc.AddEdge(list, ends);
    }
}

void CPastiqDoc::TakeWorkState(WorkState& state, CObList& boundaries) noexcept
{
    for (size_t t = 0; t < std::size(kNumberTags); t++)
        for (int i = 0; i < kNumberTags[t].count; i++)
            NumberField(t, i) = state.numbers[t][i];
    m_source1.m_file = std::move(state.files[0]);
    m_source2.m_file = std::move(state.files[1]);
    m_gapFillParam.m_borders.Swap(boundaries);
    m_currentBorder = m_gapFillParam.m_borders.GetHeadPosition();
}

void CPastiqDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreWorkState(ar);
    else
        LoadWorkState(ar);
}

void CPastiqDoc::StoreWorkState(CArchive& ar)
{
    // A path stands on one line of the file: one holding a line end would be read back as
    // two lines, and the file could never be opened again. Nothing is written then.
    for (const CString* file : {&m_source1.m_file, &m_source2.m_file}) {
        if (file->find_first_of("\r\n") != CString::npos) {
            ShowMessage(kPathNotStorable, *file);
            ar.SetFormatRejected();
            return;
        }
    }
    auto line = [&ar](const char* text) {
        ar.WriteString(text);
        ar.WriteString("\n");
    };
    auto numbers = [&](const char* tag, std::initializer_list<int> values) {
        line(tag);
        for (int v : values)
            line(CVexadraw::IntToString(v).c_str());
    };
    line(kMagicLine);
    line("[FILE1]");
    line(m_source1.m_file.c_str());
    line("[FILE2]");
    line(m_source2.m_file.c_str());
    numbers("[MOVEX]", {m_moveX});
    numbers("[MOVEY]", {m_moveY});
    numbers("[TRIM1]", {m_trim1});
    numbers("[TRIM2]", {m_trim2});
    numbers("[RESIZE1]", {m_resize1[0], m_resize1[1]});
    numbers("[RESIZE2]", {m_resize2[0], m_resize2[1]});
    const CSourceImage& s1 = m_source1;
    const CSourceImage& s2 = m_source2;
    numbers("[CONTRAST1]", {s1.m_contrast[0], s1.m_contrast[1], s1.m_contrast[2]});
    numbers("[CONTRAST2]", {s2.m_contrast[0], s2.m_contrast[1], s2.m_contrast[2]});
    numbers("[BRIGHT1]", {s1.m_bright[0], s1.m_bright[1], s1.m_bright[2]});
    numbers("[BRIGHT2]", {s2.m_bright[0], s2.m_bright[1], s2.m_bright[2]});
    for (POSITION pos = m_gapFillParam.m_borders.GetHeadPosition(); pos;) {
        const auto* edge = static_cast<const CTeachEdge*>(m_gapFillParam.m_borders.GetNext(pos));
        if (!edge)
            continue;
        line("[BORDER]");
        const int n = std::clamp(edge->m_count, 0, 256);
        line(CVexadraw::IntToString(n).c_str());
        for (int i = 0; i < n; i++) {
            line(CVexadraw::IntToString(edge->m_y[i]).c_str());
            line(CVexadraw::IntToString(edge->m_strength[i]).c_str());
        }
    }
    line(kEndTag);
}

void CPastiqDoc::LoadWorkState(CArchive& ar)
{
    // What is read goes to the document only once the whole file has been read: a file found
    // malformed half-way changes nothing.
    WorkState read;
    CaptureWorkState(read);
    if (!ReadWorkState(ar, read)) {
        ShowMessage(kBadFormat);
        ar.SetFormatRejected();
        return;
    }
    if (m_heldState) {
        *m_heldState = std::move(read);
        return;
    }
    OwnedBoundaries boundaries(m_drawFunc);
    MakeBoundaries(read, boundaries.list);
    TakeWorkState(read, boundaries.list);
}

bool CPastiqDoc::ReadWorkState(CArchive& ar, WorkState& state)
{
    CString first;
    if (!ar.ReadString(first) || first != kMagicLine)
        return false;
    char value[kValueLineMax + 1];
    // The next value line as a number, held within [low, high]; false at the end of the file.
    auto readNumber = [&](int& out, int low, int high) {
        if (!ar.ReadString(value, kValueLineMax))
            return false;
        out = std::clamp(CVexadraw::StringToInt(value), low, high);
        return true;
    };
    // The next line as a path, whole; false when it is longer than any path the system allows or
    // holds a byte no path can hold. At the end of the file the path stays as it was.
    auto readPath = [&](CString& out) {
        CString line;
        if (!ar.ReadString(line))
            return true;
        if (line.size() > kPathMax || line.find('\0') != CString::npos)
            return false;
        out = std::move(line);
        return true;
    };

    CString tag;
    while (ar.ReadString(tag)) {
        // A line longer than any the archive reads whole is no line of a work-state file: the
        // tags are short, and a path is at most kPathMax bytes.
        if (tag.size() > CArchive::kMaxLine)
            return false;
        if (tag == kEndTag)
            break;
        if (tag == "[FILE1]" || tag == "[FILE2]") {
            if (!readPath(state.files[tag == "[FILE1]" ? 0 : 1]))
                return false;
            continue;
        }
        if (tag == "[BORDER]") {
            // Every boundary has two ends. The section's pairs are all read; the first two
            // give the ends, and ends the section does not give lie on row 0.
            // A file with more boundaries than a work state holds is no work-state file.
            if (state.boundaries.size() == kBoundaryMax)
                return false;
            int n = 0;
            if (!readNumber(n, INT_MIN, INT_MAX))
                break;
            BoundaryEnds ends{};
            for (int i = 0; i < n; i++) {
                int row = 0;
                int strength = 0;
                if (!readNumber(row, -kLim, kLim) || !readNumber(strength, INT_MIN, INT_MAX))
                    break;
                if (i < 2) {
                    ends.y[i] = row;
                    ends.strength[i] = strength;
                }
            }
            state.boundaries.push_back(ends);
            continue;
        }
        for (size_t t = 0; t < std::size(kNumberTags); t++) {
            if (tag != kNumberTags[t].tag)
                continue;
            for (int i = 0; i < kNumberTags[t].count; i++)
                readNumber(state.numbers[t][i], kNumberTags[t].low, kNumberTags[t].high);
            break;
        }
        // Any other line is skipped.
    }
    return true;
}

BOOL CPastiqDoc::OnOpenDocument(const char* path)
{
    // The framework's open reads the file into `read`, not into the document. Everything the
    // document will hold (the boundary records, both pictures prepared) is made apart from it, and
    // taken only once all of it is there: an open that fails at any step, running out of memory
    // included, leaves the document, its path and its title as they were, so that a later save
    // cannot write the failed file's values over the user's file.
    WorkState read;
    m_heldState = &read;
    const struct Release {
        WorkState*& held;
        ~Release() { held = nullptr; }
    } release{m_heldState};
    if (!CDocument::OnOpenDocument(path))
        return FALSE;
    if (read.files[0].IsEmpty() || read.files[1].IsEmpty())
        return FALSE;
    OwnedBoundaries boundaries(m_drawFunc);
    try {
        MakeBoundaries(read, boundaries.list);
    } catch (const std::bad_alloc&) {
        m_drawFunc.DeleteAllEdges(boundaries.list); // freed before the message
        ReportOpenFailure(path);
        return FALSE;
    }
    const int* resize1 = read.numbers[NumberTagIndex("[RESIZE1]")];
    const int* resize2 = read.numbers[NumberTagIndex("[RESIZE2]")];
    const RightPlacement placement = {{resize1[0], resize1[1]},
                                      {resize2[0], resize2[1]},
                                      read.numbers[NumberTagIndex("[MOVEX]")][0],
                                      read.numbers[NumberTagIndex("[MOVEY]")][0],
                                      1.0};
    StagedPictures staged;
    if (!StagePictures(read.files[0], read.files[1], placement, 1, read.numbers[NumberTagIndex("[TRIM1]")][0],
                       read.numbers[NumberTagIndex("[TRIM2]")][0], staged))
        return FALSE;
    WorkState before;
    try {
        CaptureWorkState(before);
    } catch (const std::bad_alloc&) {
        DropPicture(staged.records[0]);
        DropPicture(staged.records[1]);
        ReportOpenFailure(path);
        return FALSE;
    }
    const POSITION selected = m_currentBorder;
    TakeWorkState(read, boundaries.list);
    if (!InstallPictures(staged)) {
        // The views could not show the new pictures: the document takes its own values back and
        // shows its old pictures again (or, failing that, none).
        TakeWorkState(before, boundaries.list);
        m_currentBorder = selected;
        ShowHeldPictures();
        ReportOpenFailure(path);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Exports

void CPastiqDoc::FindContentBounds(IplImage* image, int* top, int* bottom, int* right)
{
    const int width = image->width;
    const int height = image->height;
    const int channels = image->nChannels;
    *top = 0;
    *bottom = height - 1;
    *right = width - 1;
    auto row = [&](int y) {
        return reinterpret_cast<const unsigned char*>(image->imageData) +
               static_cast<std::ptrdiff_t>(y) * image->widthStep;
    };
    // The last content column of a row at or beyond `from`, or -1.
    auto lastContent = [&](int y, int from) {
        const unsigned char* p = row(y);
        for (int x = width - 1; x >= from; x--)
            if (IsContentPixel(p + static_cast<std::ptrdiff_t>(x) * channels))
                return x;
        return -1;
    };

    int first = -1;
    for (int y = 0; y < height && first < 0; y++)
        if (lastContent(y, 0) >= 0)
            first = y;
    if (first < 0)
        return; // no content: the whole canvas
    int last = first;
    for (int y = height - 1; y > first; y--)
        if (lastContent(y, 0) >= 0) {
            last = y;
            break;
        }
    // The rightmost content column over the rows that hold content; each row is searched
    // only to the right of the best column found so far.
    int best = -1;
    for (int y = first; y <= last && best < width - 1; y++)
        best = std::max(best, lastContent(y, best + 1));
    *top = first;
    *bottom = last;
    *right = best;
}

int CPastiqDoc::WriteCompositeFile(CString path, int typeIndex)
{
    if (!m_composite)
        return 0;
    const std::string ext = LowerExtension(path);
    if (std::find(kImageExtensions.begin(), kImageExtensions.end(), ext) == kImageExtensions.end()) {
        const size_t type = typeIndex >= 0 && typeIndex < static_cast<int>(kSaveExtensions.size())
                                ? static_cast<size_t>(typeIndex)
                                : 0;
        path += '.';
        path += kSaveExtensions[type];
    }

    int top = 0;
    int bottom = 0;
    int right = 0;
    FindContentBounds(m_composite, &top, &bottom, &right);
    IplImagePtr cropped;
    m_imageFunc.CreateRgbaImage(cropped.Out(), right + 1, bottom - top + 1);
    const double coeffs[2][3] = {{1, 0, 0}, {0, 1, static_cast<double>(-top)}};
    iplWarpAffine(m_composite, cropped.get(), coeffs, IPL_INTER_LINEAR);
    const int written = cvSaveImage(path.c_str(), cropped.get()) ? 1 : 0;
    if (!written)
        ShowMessage(kCannotSave, path);
    return written;
}

int CPastiqDoc::WriteHistogramFile(CSourceImage& record, const CString& path)
{
    if (!record.m_working)
        return 0;
    const CWaitCursor wait;
    ComputeHistograms(record);

    // The file is replaced whole once every line has been written; when it cannot be, the
    // framework's message names it and the old file stays as it was.
    int result = 0;
    try {
        CArchive ar(path.c_str());
        auto line = [&ar](const CString& text) {
            ar.WriteString(text.c_str());
            ar.WriteString("\n");
        };
        // Each mean divides the level sum by the number of pixels counted, so a file of
        // seam-strip counts gives the strip's mean levels.
        static const char* const kMeanTags[4] = {"[AVERAGE_L]", "[AVERAGE_R]", "[AVERAGE_G]", "[AVERAGE_B]"};
        static const char* const kTableTags[4] = {"[L]", "[R]", "[G]", "[B]"};
        for (int c = 0; c < 4; c++) {
            std::int64_t sum = 0;
            std::int64_t pixels = 0;
            for (int k = 0; k < 256; k++) {
                sum += static_cast<std::int64_t>(k) * record.m_hist[c][k];
                pixels += record.m_hist[c][k];
            }
            const double mean = pixels != 0 ? static_cast<double>(sum) / static_cast<double>(pixels) : 0.0;
            line(kMeanTags[c]);
            line(CVexadraw::DoubleToString5(mean));
        }
        for (int c = 0; c < 4; c++) {
            line(kTableTags[c]);
            for (int k = 0; k < 256; k++)
                line(CVexadraw::IntToString(record.m_hist[c][k]));
        }
        line(kEndTag);
        ar.Close();
        result = 1;
    } catch (const CFileException& e) {
        e.ReportError();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and commands

BOOL CPastiqDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    m_drawFunc.DeleteAllEdges(m_gapFillParam.m_borders);
    m_currentBorder = nullptr;
    SendViewCommand(VC_RELEASE_DC);
    SendLeftPaneCommand(PC_DISABLE);
    SendRightPaneCommand(PC_DISABLE);
    m_source1.Reset();
    m_source2.Reset();
    return TRUE;
}

void CPastiqDoc::OpenImages(const CString& file1, const CString& file2)
{
    // Both pictures are decoded, and image 2 placed as a fresh placement places it, before
    // anything of the document is dropped: a picture that cannot be opened changes nothing.
    const RightPlacement fresh = {{-1, -1}, {-1, -1}, 0, 0, 1.0};
    StagedPictures staged;
    CString paths[2];
    WorkState before;
    try {
        paths[0] = file1;
        paths[1] = file2;
        CaptureWorkState(before);
    } catch (const std::bad_alloc&) {
        ShowMessage(kCannotOpen1, file1);
        return;
    }
    if (!StagePictures(file1, file2, fresh, 0, 0, 0, staged))
        return;
    const POSITION selected = m_currentBorder;
    OwnedBoundaries boundaries(m_drawFunc);
    m_gapFillParam.m_borders.Swap(boundaries.list);
    m_source1.m_file.swap(paths[0]);
    m_source2.m_file.swap(paths[1]);
    m_trim1 = m_trim2 = 0;
    m_currentBorder = nullptr;
    for (int c = 0; c < 3; c++) {
        m_source1.m_contrast[c] = m_source1.m_bright[c] = 0;
        m_source2.m_contrast[c] = m_source2.m_bright[c] = 0;
    }
    if (!InstallPictures(staged)) {
        // As a failed work-state open: the old values, boundaries and pictures come back.
        TakeWorkState(before, boundaries.list);
        m_currentBorder = selected;
        ShowHeldPictures();
        ShowMessage(kCannotOpen1, file1);
    }
}

GapGeometry CPastiqDoc::GetGapGeometry() const
{
    const int w1 = m_source1.m_working->width;
    GapGeometry gap;
    gap.m = w1 - m_trim1 - 1;
    gap.o = w1 + m_moveX + m_trim2;
    gap.band = gap.o - gap.m - 1;
    return gap;
}

bool CPastiqDoc::RightMoveStaysOnCanvas() const
{
    if (!m_composite || !m_source1.m_working)
        return false;
    const long long next = static_cast<long long>(m_source1.m_working->width) + m_moveX + m_trim2 + 1;
    return next < m_composite->width;
}

void CPastiqDoc::OnTestFill()
{
    SendViewCommand(VC_TEST_FILL);
}
void CPastiqDoc::OnMoveUp()
{
    SendViewCommand(VC_MOVE_UP);
}
void CPastiqDoc::OnMoveDown()
{
    SendViewCommand(VC_MOVE_DOWN);
}
void CPastiqDoc::OnMoveLeft()
{
    SendViewCommand(VC_MOVE_LEFT);
}
void CPastiqDoc::OnMoveRight()
{
    SendViewCommand(VC_MOVE_RIGHT);
}
void CPastiqDoc::OnTrimImage1()
{
    SendViewCommand(VC_TRIM_LEFT);
}
void CPastiqDoc::OnTrimImage2()
{
    SendViewCommand(VC_TRIM_RIGHT);
}
void CPastiqDoc::OnDetailedFill()
{
    SendViewCommand(VC_DETAILED_FILL);
}
void CPastiqDoc::OnClearResult()
{
    SendViewCommand(VC_CLEAR_RESULT);
}

void CPastiqDoc::OnHomePage()
{
    // The desktop's opener shows the address in the user's browser; the address is its own
    // argument, so no shell reads it.
    m_vexadraw.RunProgram((CString("xdg-open \"") + kHomePageAddress + "\"").c_str());
}

namespace {

void SetTeachMode(CPastiqDoc& doc, int mode)
{
    doc.m_teachMode = mode;
    doc.m_showTeaching = 1;
    doc.SendViewCommand(VC_REPAINT);
}

} // namespace

void CPastiqDoc::OnAddBorder()
{
    SetTeachMode(*this, TEACH_ADD);
}
void CPastiqDoc::OnDeleteBorder()
{
    SetTeachMode(*this, TEACH_DELETE);
}
void CPastiqDoc::OnModifyBorder()
{
    SetTeachMode(*this, TEACH_MODIFY);
}
void CPastiqDoc::OnSizeAdjustTop()
{
    SetTeachMode(*this, TEACH_SIZE_TOP);
}
void CPastiqDoc::OnSizeAdjustBottom()
{
    SetTeachMode(*this, TEACH_SIZE_BOTTOM);
}

void CPastiqDoc::OnShowTeaching()
{
    m_showTeaching = m_showTeaching == 1 ? 0 : 1;
    SendViewCommand(VC_REBUILD);
}
