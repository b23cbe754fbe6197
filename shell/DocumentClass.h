#pragma once
// The run-time class of the program's document, from which the document template creates it.
#include "platform/afxgui/CRuntimeClass.h"

CRuntimeClass* PastiqDocClass();
