#include "PLInspectorImages.h"

#include <QFile>

QIcon PLInspectorImages::image(const QString& name)
{
    const QString path = QStringLiteral(":/images/%1.svg").arg(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}
