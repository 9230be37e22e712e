#pragma once

#include <QLoggingCategory>

// The one channel of the program's own diagnostics ("plenar"): internal errors, damage met in
// files, paths not yet written. Quiet unless asked, with PLENAR_LOG=1 or the Qt logging rules
// (QT_LOGGING_RULES="plenar.debug=true"); what the user must know goes to an alert instead.
Q_DECLARE_LOGGING_CATEGORY(plenarLog)
