#pragma once
// The run-time classes of the three views the main window shows: the composite view above, the
// left and right panels below. A view whose class is not part of the build is an empty pane.
#include "platform/afxgui/CRuntimeClass.h"

CRuntimeClass* CompositeViewClass();
CRuntimeClass* LeftPanelClass();
CRuntimeClass* RightPanelClass();
