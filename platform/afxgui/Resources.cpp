#include "platform/afxgui/Resources.h"

#include <map>
#include <mutex>

namespace {

// Resources are registered at start-up and read afterwards, all on the user-interface thread
// but for strings, which worker code may look up too: one lock guards every table.
std::mutex g_mutex;

// Bitmaps and icons are numbered independently, so each has a table of its own.
struct Bitmap {
    QImage image;
};
struct Icon {
    QImage image;
};

template <class T>
std::map<UINT, T>& table()
{
    static std::map<UINT, T> entries;
    return entries;
}

template <class T>
const T* find(UINT id)
{
    std::lock_guard lock(g_mutex);
    auto it = table<T>().find(id);
    return it == table<T>().end() ? nullptr : &it->second;
}

template <class T>
void store(UINT id, T value)
{
    std::lock_guard lock(g_mutex);
    table<T>().insert_or_assign(id, std::move(value));
}

} // namespace

void AfxRegisterString(UINT id, const char* text)
{
    store<CString>(id, CString(text ? text : ""));
}

CString AfxLoadString(UINT id)
{
    const CString* s = find<CString>(id);
    return s ? *s : CString();
}

CString AfxCommandPrompt(UINT id)
{
    const CString s = AfxLoadString(id);
    return s.substr(0, s.find('\n'));
}

CString AfxCommandTip(UINT id)
{
    const CString s = AfxLoadString(id);
    const size_t nl = s.find('\n');
    return nl == CString::npos ? CString() : CString(s.substr(nl + 1));
}

void AfxRegisterMenu(UINT id, std::vector<AfxMenuItem> popups)
{
    store(id, std::move(popups));
}

const std::vector<AfxMenuItem>* AfxFindMenu(UINT id)
{
    return find<std::vector<AfxMenuItem>>(id);
}

void AfxRegisterAccelerators(UINT id, std::vector<ACCEL> accelerators)
{
    store(id, std::move(accelerators));
}

const std::vector<ACCEL>* AfxFindAccelerators(UINT id)
{
    return find<std::vector<ACCEL>>(id);
}

void AfxRegisterToolBar(UINT id, AfxToolBarResource toolbar)
{
    store(id, std::move(toolbar));
}

const AfxToolBarResource* AfxFindToolBar(UINT id)
{
    return find<AfxToolBarResource>(id);
}

void AfxRegisterBitmap(UINT id, const QImage& image)
{
    store(id, Bitmap{image});
}

QImage AfxFindBitmap(UINT id)
{
    const Bitmap* bitmap = find<Bitmap>(id);
    return bitmap ? bitmap->image : QImage();
}

void AfxRegisterIcon(UINT id, const QImage& image)
{
    store(id, Icon{image});
}

QImage AfxFindIcon(UINT id)
{
    const Icon* icon = find<Icon>(id);
    return icon ? icon->image : QImage();
}
