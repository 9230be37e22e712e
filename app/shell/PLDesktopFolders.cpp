#include "PLDesktopFolders.h"

#include <QDir>

namespace {

// A relative value is no base folder and counts as unset.
QString baseFolder(const char* variable, const char* fallback)
{
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return set;
    return QDir::home().filePath(QString::fromLatin1(fallback));
}

} // namespace

QString PLDesktopFolders::stateHome()
{
    return baseFolder("XDG_STATE_HOME", ".local/state");
}

QString PLDesktopFolders::dataHome()
{
    return baseFolder("XDG_DATA_HOME", ".local/share");
}
