#pragma once
// Where the gap between the two pictures lies on the canvas, in columns: image 1 keeps its columns
// up to m, image 2's first kept column is o, and the fill writes the band of columns between them.
// The document computes it from the placement (CPastiqDoc::GetGapGeometry); the fill, the preview,
// the post-filters and the teaching all read this one record.
struct GapGeometry {
    int m = 0;    // image 1's last kept column: w1 - TRIM1 - 1
    int o = 0;    // image 2's first kept column: w1 + MOVEX + TRIM2
    int band = 0; // the columns between them: o - m - 1, that is MOVEX + TRIM1 + TRIM2

    bool operator==(const GapGeometry&) const = default;
};
