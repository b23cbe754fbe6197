/*
 * Tracks whether a drawing object holds a description: created at most once until deleted.
 */
#include "platform/win/CGdiObject.h"

BOOL CGdiObject::DeleteObject()
{
    const bool was = m_created;
    m_created = false;
    return was ? TRUE : FALSE;
}

BOOL CGdiObject::MarkCreated()
{
    if (m_created) {
        return FALSE;
    }
    m_created = true;
    return TRUE;
}
