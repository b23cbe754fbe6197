#include "fill/CTeachEdge.h"

// The record owns nothing but itself.
CTeachEdge::~CTeachEdge() = default;
