/*
 * Defines the lcPlugins category under the name ostrel.plugins.
 */
#include "toolkit/PluginLog.h"

Q_LOGGING_CATEGORY(lcPlugins, "ostrel.plugins")
