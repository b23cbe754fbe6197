#pragma once
// Creates, converts and adjusts the program's images: RGBA images (bytes B, G, R, A) and gray
// planes, both 255-filled at creation, 4-byte aligned rows, replicate border. Apart from
// LoadPicture every operation works on its arguments alone; an image operation touches only pixels
// that exist in every image it is given, and does nothing when one of them is null.
#include <array>

#include "platform/afx/CObject.h"
#include "platform/ipl/Ipl.h"
#include "toolkit/CDecodedPicture.h"
#include "toolkit/CSPIControl.h"

class CDC;

class CImageFunc : public CObject {
public:
    CImageFunc(); // loads the plug-ins of the current directory ("./")
    ~CImageFunc() override;

    void CreateRgbaImage(IplImage** image, int width, int height);
    void CreateGrayImage(IplImage** image, int width, int height);
    void ReleaseImage(IplImage** image);

    // The colour of pixel (x, y), (0, 0) top-left, as 0x00BBGGRR. Without a locked header the
    // owned bits are 24-bit rows from the top. 0 for a pixel outside the picture or one whose bytes
    // would lie beyond m_bitsSize, for an index beyond the colour table (biClrUsed entries when
    // the header names fewer than the bit count can index), and for a bit count other than 1, 4,
    // 8, 24 and 32.
    int GetDibPixel(const CDecodedPicture& picture, int x, int y);
    void CopyDibToImage(const CDecodedPicture& picture, IplImage* dst);
    void SplitPlanes(IplImage* src, IplImage* r, IplImage* g, IplImage* b);
    void MergePlanes(IplImage* r, IplImage* g, IplImage* b, IplImage* dst);
    void ConvertToGray(IplImage* src, IplImage* gray);
    void ApplyBrightness(IplImage* src, IplImage* dst, int amount);
    void ApplyContrast(IplImage* src, IplImage* dst, int amount);
    // The level that a level 0..255 becomes under ApplyBrightness or ApplyContrast, and the
    // tables of all 256 that the two apply.
    static BYTE BrightnessLevel(int amount, int level);
    static BYTE ContrastLevel(int amount, int level);
    static std::array<BYTE, 256> BrightnessLevels(int amount);
    static std::array<BYTE, 256> ContrastLevels(int amount);
    // Decodes the file through the plug-ins into the record: 1 decoded, 0 not. A plug-in result
    // whose blocks are smaller than its header announces (header, colour table, rows), or
    // whose size or bit count cannot be read, is refused with 0 like a failed copy.
    int LoadPicture(const char* path, CDecodedPicture& picture);

    // A line with a solid pen, through DrawSolidPenLine (toolkit/LineDrawing.h).
    void DrawSolidLine(CDC* dc, POINT from, POINT to, COLORREF colour, int width);

    CSPIControl m_spiControl;
};
