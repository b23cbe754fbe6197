#pragma once
// A worker thread started by the framework. The record only marks that a worker runs; starting
// it (and what the thread object does) belongs to the code that runs the worker.
#include "platform/afx/CCmdTarget.h"
#include "platform/win/WinTypes.h"

class CWinThread : public CCmdTarget {
public:
    CWinThread();
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    BOOL m_bAutoDelete = TRUE; // the record deletes itself when the thread's procedure returns
};
