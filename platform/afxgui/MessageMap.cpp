/*
 * Keeps one registry of message tables keyed by class run-time type, each linked to its base
 * class's key, and dispatches commands and messages through them. Registering a class replaces any
 * earlier table of that class and drops every resolved chain. A dispatch resolves the object's
 * dynamic type to the list of tables from its class up through the registered bases, caches that
 * list, and scans the entries in order. The first match wins, so a derived class's entry hides a
 * base's entry for the same id.
 */
#include "platform/afxgui/MessageMap.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace {

// One registered class: its base's key, the function returning its table, and a test of whether an
// object is of that class, used when the object's own class has no table.
struct RegisteredMap {
    std::type_index base;
    const AFX_MSGMAP* (*get)();
    bool (*isA)(const CCmdTarget*);
};

// Registration happens during static initialisation; lookups afterwards only read, but the
// cache of resolved types is filled on demand, so one lock guards both.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<std::type_index, RegisteredMap>& registry()
{
    static std::unordered_map<std::type_index, RegisteredMap> maps;
    return maps;
}

// The tables to search for an object of a given dynamic type, most derived first.
std::unordered_map<std::type_index, std::vector<const AFX_MSGMAP*>>& chainCache()
{
    static std::unordered_map<std::type_index, std::vector<const AFX_MSGMAP*>> chains;
    return chains;
}

// Counts the registered classes on the base chain starting at cls, cls included; a class whose
// base is not registered has depth 1, and an unregistered class has depth 0.
int depthOf(std::type_index cls)
{
    int depth = 0;
    for (auto it = registry().find(cls); it != registry().end(); it = registry().find(it->second.base))
        ++depth;
    return depth;
}

// Returns the chain by value, so the lock is released before any handler runs.
std::vector<const AFX_MSGMAP*> chainFor(const CCmdTarget* target)
{
    std::lock_guard lock(registryMutex());
    const std::type_index type(typeid(*target));
    auto cached = chainCache().find(type);
    if (cached != chainCache().end())
        return cached->second;

    // The object's own class, or else the deepest registered class the object belongs to.
    std::type_index start = type;
    if (registry().find(type) == registry().end()) {
        int best = 0;
        for (const auto& [cls, entry] : registry()) {
            if (!entry.isA(target))
                continue;
            const int depth = depthOf(cls);
            // Only a strictly deeper class replaces the pick; when no registered class matches,
            // start stays the unregistered type and the chain comes out empty, so dispatch finds
            // nothing.
            if (depth > best) {
                best = depth;
                start = cls;
            }
        }
    }
    std::vector<const AFX_MSGMAP*> chain;
    for (auto it = registry().find(start); it != registry().end(); it = registry().find(it->second.base))
        chain.push_back(it->second.get());
    return chainCache().emplace(type, std::move(chain)).first->second;
}

} // namespace

bool AfxRegisterMessageMap(const std::type_info& cls, const std::type_info& base, const AFX_MSGMAP* (*get)(),
                           bool (*isA)(const CCmdTarget*))
{
    std::lock_guard lock(registryMutex());
    registry().insert_or_assign(std::type_index(cls), RegisteredMap{std::type_index(base), get, isA});
    // A cached chain may lack the new class or point at a replaced table, so every chain is
    // rebuilt on its next lookup.
    chainCache().clear();
    return true;
}

BOOL AfxDispatchCmdMsg(CCmdTarget* target, UINT nID, int nCode, void* pExtra)
{
    if (!target)
        return FALSE;
    for (const AFX_MSGMAP* map : chainFor(target)) {
        for (const AFX_MSGMAP_ENTRY& e : map->entries) {
            if (e.id != nID)
                continue;
            // A state query matches only UpdateUI entries, and any other code only a Command entry
            // with that same code, so an EN_CHANGE entry never answers a plain command.
            if (nCode == CN_UPDATE_COMMAND_UI && e.kind == AFX_MSGMAP_ENTRY::UpdateUI) {
                e.onUpdate(target, static_cast<CCmdUI*>(pExtra));
                return TRUE;
            }
            if (nCode != CN_UPDATE_COMMAND_UI && e.kind == AFX_MSGMAP_ENTRY::Command && e.code == nCode) {
                // A non-null pExtra with a command code only asks whether a handler exists, so
                // TRUE is returned without calling it.
                if (pExtra == nullptr)
                    e.onCommand(target);
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL AfxDispatchMessage(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (!target)
        return FALSE;
    for (const AFX_MSGMAP* map : chainFor(target)) {
        for (const AFX_MSGMAP_ENTRY& e : map->entries) {
            // Message entries match on the message number alone; with a null result the handler's
            // return value is dropped.
            if (e.kind == AFX_MSGMAP_ENTRY::Message && e.id == message) {
                const LRESULT r = e.onMessage(target, wParam, lParam);
                if (result)
                    *result = r;
                return TRUE;
            }
        }
    }
    return FALSE;
}
