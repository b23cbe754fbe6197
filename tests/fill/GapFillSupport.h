#pragma once
// What the gap-fill tests share: RGBA images over owned bytes, photo-like pictures, a window that
// records the worker's messages, and a plain transcription of the fill's per-pixel rule.
#include <functional>
#include <vector>

#include "fill/CGapFillParam.h"
#include "platform/ipl/Ipl.h"
#include "platform/win/CWnd.h"

// An RGBA image record over bytes it owns; rows carry a few bytes of padding so that the row
// stride is honoured.
struct TestImage {
    TestImage(int width, int height);
    TestImage(const TestImage& other);
    TestImage& operator=(const TestImage&) = delete;

    unsigned char* Pixel(int x, int y);
    bool operator==(const TestImage& other) const { return bytes == other.bytes; }

    std::vector<char> bytes;
    IplImage image;
};

// Smooth shading, a few hard-edged regions and grain, from a seed; columns [x0, x1) only when given.
void PaintPhotoLike(TestImage& img, unsigned seed, int x0 = 0, int x1 = -1);

// The messages one fill sent, in order.
class Recorder : public CWnd {
public:
    struct Message {
        UINT id;
        int value; // the percentage or the status
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CGapFillParam* param = nullptr;              // checked: the pointers point into it
    std::function<void(int percent)> onProgress; // runs inside the progress handler
    std::vector<Message> messages;
    bool pointersOk = true;
};

// What the plain fill did with the gap's pixels.
struct ReferenceStats {
    int alongBoundary = 0; // boundary branch
    int clampedRead = 0;   // boundary branch reads that took the nearest row
    int searched = 0;      // search branch with a slope that counted
    int leftAlone = 0;     // search branch where no slope counted
};

// The fill's rule transcribed one pixel after the other, with the geometry operations themselves;
// writes param.m_dst, sends no message.
ReferenceStats ReferenceFill(CGapFillParam& param);
