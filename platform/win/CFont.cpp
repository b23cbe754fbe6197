/*
 * Stores a copied LOGFONT once and hands copies back through the base class's empty check.
 */
#include "platform/win/CFont.h"

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (logFont == nullptr || IsCreated()) {
        return FALSE;
    }
    m_logFont = *logFont;
    return MarkCreated();
}

int CFont::GetLogFont(LOGFONT* logFont) const
{
    return CopyOut(m_logFont, logFont);
}
