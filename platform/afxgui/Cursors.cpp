/*
 * Keeps the cursors in one map keyed by id and hands out pointers into that map as handles.
 * SetCursor applies a cursor to the widget of the window whose mouse event is being handled.
 */
#include "platform/afxgui/Cursors.h"

#include <QCursor>
#include <QPixmap>

#include <map>

#include "platform/afxgui/CWidgetWnd.h"

namespace {

// Registered on the user-interface thread; std::map keeps the cursors' addresses stable.
std::map<UINT, QCursor>& cursors()
{
    static std::map<UINT, QCursor> all;
    return all;
}

} // namespace

void AfxRegisterCursor(UINT id, const QImage& picture, int hotX, int hotY)
{
    // Registering an id again replaces the cursor in place, so handles already given out for that
    // id show the new cursor.
    cursors().insert_or_assign(id, QCursor(QPixmap::fromImage(picture), hotX, hotY));
}

HCURSOR AfxFindCursor(UINT id)
{
    auto it = cursors().find(id);
    return it == cursors().end() ? nullptr : &it->second;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    CWidgetWnd* wnd = AfxGetMouseWindow();
    if (wnd && wnd->GetWidget() && hCursor)
        wnd->GetWidget()->setCursor(*hCursor);
    return nullptr;
}
