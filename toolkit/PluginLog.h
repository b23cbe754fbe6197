#pragma once
// The plug-in host's log: every *.spi file the host does not take, with the reason (the loader's
// message, the missing entry point, the type or name that is refused). The host goes on as before;
// the log only says why a plug-in is missing from the open dialog's list.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlugins)
