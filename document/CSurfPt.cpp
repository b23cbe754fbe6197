/*
 * Builds and destroys a keypoint record; members keep their own initializers.
 */
#include "document/CSurfPt.h"

CSurfPt::CSurfPt() = default;
CSurfPt::~CSurfPt() = default;
