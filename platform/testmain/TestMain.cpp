#include "UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test program runs inside one QApplication (offscreen), so widget, font and
// painting code works the same as in the program, and keeps its preferences and its state
// in a temporary folder, never in the user's own.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir preferences;
    UserDefaults::setStoragePath(preferences.filePath(QStringLiteral("defaults")));
    // Autosaves, crash logs and the desktop's recently-used list land there too.
    qputenv("XDG_STATE_HOME", preferences.filePath(QStringLiteral("state")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", preferences.filePath(QStringLiteral("data")).toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
