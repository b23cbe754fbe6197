#pragma once
// Creates, converts and adjusts the program's images: RGBA images (bytes B, G, R, A) and gray
// planes, both 255-filled at creation, 4-byte aligned rows, replicate border.
#include "platform/afx/CObject.h"
#include "platform/ipl/Ipl.h"
#include "toolkit/CDecodedPicture.h"
#include "toolkit/CSPIControl.h"

class CDC;

class CImageFunc : public CObject {
public:
    CImageFunc();   // loads the plug-ins of the current directory
    ~CImageFunc() override;

    void CreateRgbaImage(IplImage** image, int width, int height);
    void CreateGrayImage(IplImage** image, int width, int height);
    void ReleaseImage(IplImage** image);

    int GetDibPixel(const CDecodedPicture& picture, int x, int y);   // 0x00BBGGRR
    void CopyDibToImage(const CDecodedPicture& picture, IplImage* dst);
    void SplitPlanes(IplImage* src, IplImage* r, IplImage* g, IplImage* b);
    void MergePlanes(IplImage* r, IplImage* g, IplImage* b, IplImage* dst);
    void ConvertToGray(IplImage* src, IplImage* gray);
    void ApplyBrightness(IplImage* src, IplImage* dst, int amount);
    void ApplyContrast(IplImage* src, IplImage* dst, int amount);
    int LoadPicture(const char* path, CDecodedPicture& picture);   // 1 decoded, 0 not

    void DrawSolidLine(CDC* dc, POINT from, POINT to, COLORREF colour, int width);

    CSPIControl m_spiControl;
};
