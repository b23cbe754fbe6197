#pragma once
// Run-time class records: a class's name, its base's record and, for classes that can be created
// dynamically, a factory. Records of dynamically creatable classes are also found by name.
//
//     class CMyView : public CView { DECLARE_DYNCREATE(CMyView) ... };
//     IMPLEMENT_DYNCREATE(CMyView, CView)
//     CObject* view = RUNTIME_CLASS(CMyView)->CreateObject();
#include <concepts>
#include <typeinfo>

#include "platform/afx/CObject.h"
#include "platform/win/WinTypes.h"

class CRuntimeClass {
public:
    CRuntimeClass(const char* name, CObject* (*create)(), CRuntimeClass* (*getBase)());
    CRuntimeClass(const CRuntimeClass&) = delete;
    CRuntimeClass& operator=(const CRuntimeClass&) = delete;

    // A new object of the class; null for a class without a factory.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
    // The record of a dynamically creatable class by its name; null when none has that name.
    static CRuntimeClass* FromName(const char* name);

    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();

private:
    CRuntimeClass* (*m_pfnGetBaseClass)();
};

// The record of T: its own for a class that declares one, else a nameless record without a factory
// (classes of other layers that carry no run-time class information).
template <class T>
CRuntimeClass* AfxRuntimeClassOf()
{
    if constexpr (requires { T::afxRuntimeClass; }) {
        return &T::afxRuntimeClass;
    } else {
        static CRuntimeClass record(typeid(T).name(), nullptr, nullptr);
        return &record;
    }
}

#define RUNTIME_CLASS(theClass) (AfxRuntimeClassOf<theClass>())

// The query is declared the same way at every level, the first one included, so it carries no
// 'override'; clang's warning about that, in a class whose other members say 'override', is
// silenced for this one declaration.
// clang-format off
#if defined(__clang__)
#define AFX_RUNTIME_CLASS_QUERY                                                    \
    _Pragma("clang diagnostic push")                                               \
    _Pragma("clang diagnostic ignored \"-Winconsistent-missing-override\"")        \
    virtual CRuntimeClass* GetRuntimeClass() const;                                \
    _Pragma("clang diagnostic pop")
#else
#define AFX_RUNTIME_CLASS_QUERY virtual CRuntimeClass* GetRuntimeClass() const;
#endif
// clang-format on

#define DECLARE_DYNAMIC(theClass)         \
public:                                   \
    static CRuntimeClass afxRuntimeClass; \
    AFX_RUNTIME_CLASS_QUERY

#define DECLARE_DYNCREATE(theClass) \
    DECLARE_DYNAMIC(theClass)       \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(theClass, baseClass, create)                                                    \
    CRuntimeClass theClass::afxRuntimeClass(#theClass, create, [] { return AfxRuntimeClassOf<baseClass>(); }); \
    CRuntimeClass* theClass::GetRuntimeClass() const                                                           \
    {                                                                                                          \
        return &theClass::afxRuntimeClass;                                                                     \
    }

#define IMPLEMENT_DYNAMIC(theClass, baseClass) IMPLEMENT_RUNTIMECLASS(theClass, baseClass, nullptr)

#define IMPLEMENT_DYNCREATE(theClass, baseClass) \
    CObject* theClass::CreateObject()            \
    {                                            \
        return new theClass;                     \
    }                                            \
    IMPLEMENT_RUNTIMECLASS(theClass, baseClass, &theClass::CreateObject)
