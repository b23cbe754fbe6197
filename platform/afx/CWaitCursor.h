#pragma once
// The wait cursor for as long as the object lives: shown when it is made, ended when it goes,
// so no early return leaves the cursor waiting. Objects nest as the begin and end calls do.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
