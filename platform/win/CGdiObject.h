#pragma once
// Base of the drawing objects (pens, brushes, fonts): an object is either empty or holds a created
// description. Selecting an empty object into a device context fails.
#include "platform/afx/CObject.h"
#include "platform/win/WinTypes.h"

class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Empties the object; FALSE when it held nothing.
    BOOL DeleteObject();
    bool IsCreated() const { return m_created; }

protected:
    // Marks the object as holding a description; FALSE when it already held one (create once).
    BOOL MarkCreated();

    // Copies a description out: 0 when the object is empty or `out` is null, else the record's size.
    template <class Record>
    int CopyOut(const Record& record, Record* out) const
    {
        if (!m_created || out == nullptr) {
            return 0;
        }
        *out = record;
        return static_cast<int>(sizeof(Record));
    }

private:
    bool m_created = false;
};
