/*
 * Decides whether a launch argument is a plain path, a file URI to decode or a network address to
 * refuse.
 */
#include "PLFileArgument.h"

#include "PLLocalizedFormat.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

QString PLFileArgument::localPath(const QString& argument, QString* reason)
{
    // A file whose name only looks like a URI ("notes:2026.csv") is still that file.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    // The scheme needs two characters or more, so "c:/a.csv" never matches and stays a path.
    const QRegularExpressionMatch match = scheme.match(argument);
    if (!match.hasMatch() || QFileInfo::exists(argument))
        return argument;
    const QString name = match.captured(1).toLower();
    if (name == u"file") {
        // Tested before the slashes are, so "file:/tmp/a.csv" works as well.
        const QUrl url(argument, QUrl::StrictMode);
        const QString host = url.host();
        if (url.isValid() && (host.isEmpty() || host == u"localhost") && !url.path().isEmpty()) {
            QUrl local = url;
            local.setHost(QString());
            return local.toLocalFile();
        }
        if (reason)
            *reason = PLLocalizedString(QStringLiteral("The address “%1” does not name a file on this computer.")).arg(argument);
        return QString();
    }
    // Only "scheme://" is an address; "c:name" without slashes stays a relative path.
    if (!argument.mid(match.capturedLength()).startsWith(QStringLiteral("//")))
        return argument;
    if (reason)
        *reason = PLLocalizedString(QStringLiteral("Plenar opens files on this computer only; “%1” is an address on the network."))
                      .arg(argument);
    return QString();
}
