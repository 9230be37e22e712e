#pragma once

// Renderings compared with committed ones; PLENAR_UPDATE_GOLDEN=1 writes them anew.

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdlib>

// The share of pixels that differ clearly (by more than 48 in a channel) between two images.
inline double differingShare(const QImage& first, const QImage& second)
{
    if (first.size() != second.size())
        return 1.0;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 || std::abs(qBlue(p) - qBlue(q)) > 48)
                ++differing;
        }
    return double(differing) / (double(a.width()) * a.height());
}

inline QString goldenFolder()
{
    return QStringLiteral(PLENAR_SOURCE_DIR "/engine/views/tests/data");
}

inline bool updatingGolden()
{
    return qEnvironmentVariableIntValue("PLENAR_UPDATE_GOLDEN") == 1;
}
