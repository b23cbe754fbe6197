/*
 * Ties the wait cursor to the object's lifetime through the framework's begin and end calls.
 */
#include "platform/afx/CWaitCursor.h"

#include "platform/afx/WaitCursor.h"

CWaitCursor::CWaitCursor()
{
    AfxBeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    AfxEndWaitCursor();
}
