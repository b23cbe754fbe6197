#pragma once
// Root of the framework's class tree: a polymorphic base with a virtual destructor and Serialize.

class CArchive;

class CObject {
public:
    CObject() = default;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);
};
