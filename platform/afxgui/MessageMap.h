#pragma once
// Message maps: per class, a table of the commands, command-state updates and numbered messages
// the class handles, searched from the object's own class towards its bases.
//
// A class declares its table with DECLARE_MESSAGE_MAP() and defines it in its source file:
//
//     BEGIN_MESSAGE_MAP(CMyDoc, CDocument)
//         ON_COMMAND(ID_MOVE_UP, &CMyDoc::OnMoveUp)
//         ON_UPDATE_COMMAND_UI(ID_MOVE_UP, &CMyDoc::OnUpdateMoveUp)
//         ON_MESSAGE(WM_VIEW_COMMAND, &CMyView::OnViewCommand)
//         ON_WM_SIZE()
//     END_MESSAGE_MAP()
//
// Handlers are named by member pointer. The standard window messages (ON_WM_CREATE, ON_WM_SIZE,
// ON_WM_PAINT, ...) are delivered to the window classes' virtual handlers (OnCreate, OnSize,
// OnPaint, ...), so their entries only document what the class handles. Tables are keyed by the
// class's run-time type and registered before the program's entry routine runs; an object whose
// own class has no table uses the table of its nearest class that has one.
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/afx/CCmdTarget.h"
#include "platform/win/WinTypes.h"

class CCmdUI;

// Window messages the framework delivers.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;

// Notification codes of a command: a plain command (also a button's click), the state query, an
// edit's text change.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr int BN_CLICKED = 0;
constexpr int EN_CHANGE = 0x0300;

// The command id and notification code packed into WM_COMMAND's wParam.
constexpr WPARAM MAKEWPARAM(UINT low, UINT high)
{
    return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr UINT LOWORD(WPARAM w)
{
    return static_cast<UINT>(w & 0xFFFFu);
}
constexpr UINT HIWORD(WPARAM w)
{
    return static_cast<UINT>((w >> 16) & 0xFFFFu);
}

struct AFX_MSGMAP_ENTRY {
    enum Kind { Command, UpdateUI, Message };
    Kind kind = Command;
    UINT id = 0;  // command id, or the message number of a Message entry
    int code = 0; // notification code of a Command entry
    std::function<void(CCmdTarget*)> onCommand;
    std::function<void(CCmdTarget*, CCmdUI*)> onUpdate;
    std::function<LRESULT(CCmdTarget*, WPARAM, LPARAM)> onMessage;
};

struct AFX_MSGMAP {
    std::vector<AFX_MSGMAP_ENTRY> entries;
};

// Collects the entries of class T's table.
template <class T>
class AfxMessageMapBuilder {
public:
    template <class B>
    AfxMessageMapBuilder& Command(UINT id, int code, void (B::*fn)())
    {
        static_assert(std::is_base_of_v<B, T>);
        AFX_MSGMAP_ENTRY e;
        e.kind = AFX_MSGMAP_ENTRY::Command;
        e.id = id;
        e.code = code;
        e.onCommand = [fn](CCmdTarget* target) { (static_cast<T*>(target)->*fn)(); };
        m_map.entries.push_back(std::move(e));
        return *this;
    }
    template <class B>
    AfxMessageMapBuilder& Update(UINT id, void (B::*fn)(CCmdUI*))
    {
        static_assert(std::is_base_of_v<B, T>);
        AFX_MSGMAP_ENTRY e;
        e.kind = AFX_MSGMAP_ENTRY::UpdateUI;
        e.id = id;
        e.onUpdate = [fn](CCmdTarget* target, CCmdUI* ui) { (static_cast<T*>(target)->*fn)(ui); };
        m_map.entries.push_back(std::move(e));
        return *this;
    }
    template <class B>
    AfxMessageMapBuilder& Message(UINT message, LRESULT (B::*fn)(WPARAM, LPARAM))
    {
        static_assert(std::is_base_of_v<B, T>);
        AFX_MSGMAP_ENTRY e;
        e.kind = AFX_MSGMAP_ENTRY::Message;
        e.id = message;
        e.onMessage = [fn](CCmdTarget* target, WPARAM w, LPARAM l) {
            return (static_cast<T*>(target)->*fn)(w, l);
        };
        m_map.entries.push_back(std::move(e));
        return *this;
    }
    // A command the framework handles with a function of its own.
    AfxMessageMapBuilder& CommandFn(UINT id, int code, std::function<void(T*)> fn)
    {
        AFX_MSGMAP_ENTRY e;
        e.kind = AFX_MSGMAP_ENTRY::Command;
        e.id = id;
        e.code = code;
        e.onCommand = [fn = std::move(fn)](CCmdTarget* target) { fn(static_cast<T*>(target)); };
        m_map.entries.push_back(std::move(e));
        return *this;
    }
    // An entry for a standard message: handled by the window's virtual handler.
    AfxMessageMapBuilder& Standard() { return *this; }
    AFX_MSGMAP Done() { return std::move(m_map); }

private:
    AFX_MSGMAP m_map;
};

// Registers class T's table with its base class; returns true (the value of the registration
// flag that DECLARE_MESSAGE_MAP declares).
bool AfxRegisterMessageMap(const std::type_info& cls, const std::type_info& base, const AFX_MSGMAP* (*get)(),
                           bool (*isA)(const CCmdTarget*));

template <class T, class Base>
bool AfxRegisterMessageMapOf(const AFX_MSGMAP* (*get)())
{
    return AfxRegisterMessageMap(typeid(T), typeid(Base), get,
                                 [](const CCmdTarget* p) { return dynamic_cast<const T*>(p) != nullptr; });
}

// Runs target's handler of the command (code CN_COMMAND, BN_CLICKED, EN_CHANGE, ...) or of its
// state query (code CN_UPDATE_COMMAND_UI, pExtra the CCmdUI). With code CN_COMMAND and a non-null
// pExtra only tells whether a handler exists. TRUE when a table entry was found.
BOOL AfxDispatchCmdMsg(CCmdTarget* target, UINT nID, int nCode, void* pExtra);

// Runs target's ON_MESSAGE handler of message; TRUE (and *result) when the table has one.
BOOL AfxDispatchMessage(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    static const bool afxMessageMapRegistered;

// What every table's definition shares: the builder that the entries continue, kept for the
// program's life.
#define AFX_MESSAGE_MAP_BODY(theClass) \
    {                                  \
        using ThisClass = theClass;    \
        static const AFX_MSGMAP map = AfxMessageMapBuilder<ThisClass>()

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                   \
    const bool theClass::afxMessageMapRegistered = AfxRegisterMessageMapOf<theClass, baseClass>( \
        &theClass::GetThisMessageMap);                                                           \
    const AFX_MSGMAP* theClass::GetThisMessageMap() AFX_MESSAGE_MAP_BODY(theClass)

// The table of a class whose own library has no window framework (the document), defined in a
// library that has one. Place it in an unnamed namespace; it ends with END_MESSAGE_MAP() as well.
#define BEGIN_DETACHED_MESSAGE_MAP(theClass, baseClass)                                          \
    const AFX_MSGMAP* afxMessageMapOf##theClass();                                               \
    const bool afxMessageMapRegistered##theClass = AfxRegisterMessageMapOf<theClass, baseClass>( \
        &afxMessageMapOf##theClass);                                                             \
    const AFX_MSGMAP* afxMessageMapOf##theClass() AFX_MESSAGE_MAP_BODY(theClass)

#define END_MESSAGE_MAP() \
    .Done();              \
    return &map;          \
    }

#define ON_COMMAND(id, memberFxn) .Command(id, CN_COMMAND, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) .Command(id, BN_CLICKED, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) .Command(id, EN_CHANGE, memberFxn)
#define ON_UPDATE_COMMAND_UI(id, memberFxn) .Update(id, memberFxn)
#define ON_MESSAGE(message, memberFxn) .Message(message, memberFxn)

#define ON_WM_CREATE() .Standard()
#define ON_WM_DESTROY() .Standard()
#define ON_WM_SIZE() .Standard()
#define ON_WM_PAINT() .Standard()
#define ON_WM_CLOSE() .Standard()
#define ON_WM_SETCURSOR() .Standard()
#define ON_WM_HSCROLL() .Standard()
#define ON_WM_VSCROLL() .Standard()
#define ON_WM_MOUSEMOVE() .Standard()
#define ON_WM_LBUTTONDOWN() .Standard()
#define ON_WM_LBUTTONUP() .Standard()
#define ON_WM_RBUTTONDOWN() .Standard()

#define afx_msg
