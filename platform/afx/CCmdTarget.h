#pragma once
// Base of the framework's objects that receive commands: documents, views, frames.
#include "platform/afx/CObject.h"

class CCmdTarget : public CObject {};
