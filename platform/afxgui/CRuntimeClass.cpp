/*
 * Keeps a map from name to record for classes with a factory, filled as each record is constructed
 * and read by FromName, both under one mutex.
 */
#include "platform/afxgui/CRuntimeClass.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Function-local statics are built on first use, so records constructed during static
// initialization in other translation units find them ready.
std::mutex& namesMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<std::string, CRuntimeClass*>& byName()
{
    static std::unordered_map<std::string, CRuntimeClass*> names;
    return names;
}

} // namespace

CRuntimeClass::CRuntimeClass(const char* name, CObject* (*create)(), CRuntimeClass* (*getBase)())
    : m_lpszClassName(name), m_pfnCreateObject(create), m_pfnGetBaseClass(getBase)
{
    if (create) {
        std::lock_guard lock(namesMutex());
        // A later record with the same name replaces the earlier one in the map.
        byName()[name] = this;
    }
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk includes the class itself and stops at a record without a base function.
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
        if (c == base)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* name)
{
    std::lock_guard lock(namesMutex());
    // A null name is looked up as the empty name.
    auto it = byName().find(name ? name : "");
    return it == byName().end() ? nullptr : it->second;
}
