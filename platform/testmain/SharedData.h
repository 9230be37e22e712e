#pragma once

// The shared test data (sample workbooks, schemas) lies outside the checkout, beside it as
// ../shared unless PLENAR_SHARED_DIR names another folder when the tests run. A test that
// reads it skips, saying why, where it is absent: a fresh clone has no such folder.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace plenartest {

// The folder holding data/: PLENAR_SHARED_DIR of the environment, else the one the build
// was configured with.
inline QString sharedFolder()
{
    const QString given = qEnvironmentVariable("PLENAR_SHARED_DIR");
    return given.isEmpty() ? QStringLiteral(PLENAR_SHARED_DIR) : given;
}

// A file or folder of the shared data, such as "data/xls/Simple.xls".
inline QString sharedData(const QString& relative) { return QDir(sharedFolder()).filePath(relative); }

inline std::string sharedDataMissing(const QString& relative)
{
    return "the shared test data is absent (no " + sharedData(relative).toStdString()
           + "); set PLENAR_SHARED_DIR to the folder that holds data/ to run this test";
}

} // namespace plenartest

// Skips the calling test when the shared data has no such file or folder.
#define PLENAR_SKIP_WITHOUT_SHARED_DATA(relative)                                       \
    do {                                                                                \
        if (!QFileInfo::exists(plenartest::sharedData(QStringLiteral(relative))))       \
            GTEST_SKIP() << plenartest::sharedDataMissing(QStringLiteral(relative));    \
    } while (false)
