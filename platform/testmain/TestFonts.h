#pragma once

// Fonts whose faces the tests know (fonts/, made by make_fonts.py there), so that what a test
// sees of bold and italic does not depend on the fonts the machine has.

#include <QDir>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace plenartest {

// Every face: regular, bold, italic and bold italic.
inline QString testSansFamily() { return QStringLiteral("Plenar Test Sans"); }
// Regular and bold only: no face can be italic.
inline QString testUprightFamily() { return QStringLiteral("Plenar Test Upright"); }

// Gives the application the test fonts, once; false when a face could not be added.
inline bool addTestFonts()
{
    static const bool added = [] {
        const QDir folder(QStringLiteral(PLENAR_SOURCE_DIR "/platform/testmain/fonts"));
        const QStringList files = folder.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
        bool all = !files.isEmpty();
        for (const QString& file : files)
            all = QFontDatabase::addApplicationFont(folder.filePath(file)) >= 0 && all;
        return all;
    }();
    return added;
}

} // namespace plenartest
