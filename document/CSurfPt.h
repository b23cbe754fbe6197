#pragma once
// One SURF keypoint of a source image: its position truncated toward zero, and its size.
#include "platform/afx/CObject.h"
#include "platform/afx/CPoint.h"

class CSurfPt : public CObject {
public:
    CSurfPt();
    ~CSurfPt() override;

    CPoint m_pt; // (0, 0) at construction
    int m_size = 0;
};
