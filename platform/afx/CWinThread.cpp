/*
 * Construction and destruction do nothing beyond the members' defaults.
 */
#include "platform/afx/CWinThread.h"

CWinThread::CWinThread() = default;
CWinThread::~CWinThread() = default;
