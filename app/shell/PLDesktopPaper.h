#pragma once

#include <QSizeF>
#include <QString>

class QProcessEnvironment;

// The paper a new document starts with on this desktop: the default printer's, else the one
// of the locale's paper setting (LC_PAPER as POSIX orders the variables), read from the
// environment so that it holds where the locale itself is not installed. Documents that
// were stored keep the paper they were stored with.
class PLDesktopPaper {
public:
    PLDesktopPaper() = delete;
    // Letter where that is the custom (the US, Canada and a few more), else A4; in points.
    static QSizeF paperForTerritory(const QString& territory);
    // The territory of the paper setting: the first of LC_ALL, LC_PAPER and LANG that is set,
    // "de_DE.UTF-8" giving "DE"; empty for the C and POSIX locales and for none.
    static QString paperTerritory(const QProcessEnvironment& environment);
    // The default printer's paper, else the environment's; invalid when neither says.
    static QSizeF desktopPaper(const QSizeF& printerPaper, const QProcessEnvironment& environment);
    // Gives the settings new sheets copy the desktop's paper.
    static void applyToNewDocuments();
};
