#include "view/CTeachEdge.h"

// The record owns nothing but itself.
CTeachEdge::~CTeachEdge() = default;
