/*
 * The base Serialize does nothing to the archive, in either mode.
 */
#include "platform/afx/CObject.h"

void CObject::Serialize(CArchive&)
{}
