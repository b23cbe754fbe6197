/*
 * Both wait cursor calls forward to the framework's shared begin and end functions.
 */
#include "platform/afx/CCmdTarget.h"

#include "platform/afx/WaitCursor.h"

void CCmdTarget::BeginWaitCursor()
{
    AfxBeginWaitCursor();
}

void CCmdTarget::EndWaitCursor()
{
    AfxEndWaitCursor();
}
