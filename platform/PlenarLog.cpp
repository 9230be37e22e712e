#include "PlenarLog.h"

#include <QtGlobal>

// Critical messages only unless PLENAR_LOG is set; the logging rules may enable any level.
Q_LOGGING_CATEGORY(plenarLog, "plenar", qEnvironmentVariableIsSet("PLENAR_LOG") ? QtDebugMsg : QtCriticalMsg)
