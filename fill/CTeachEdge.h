#pragma once
// A taught boundary: a straight line across the gap. Entry 0 is the left end, entry 1 the right.
// Whoever creates one fills its fields; a record made with `{}` or by CDrawFunc::AddEdge starts
// with every entry 0.
#include "platform/afx/CObject.h"

class CTeachEdge : public CObject {
public:
    ~CTeachEdge() override;

    int m_y[256];        // rows: [0] counted from the margin, [1] from the margin plus MOVEY
    int m_strength[256]; // 50 for a new end; stored and copied, read by nothing else
    int m_count;         // points in use: 2
};
