/*
 * Builds brushes on first request and hands out plain pointers into a process-wide cache that owns
 * them, so callers must not delete them.
 */
#include "TSPatternedBackground.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QImage>
#include <map>
#include <memory>

const QBrush* TSPatternedBackground::patternedBackgroundForPattern(int pattern, const QColor& color)
{
    if (pattern == 0)
        return nullptr;
    // Never emptied: callers keep the brushes as long as they like.
    static std::map<int, QHash<quint64, std::shared_ptr<const QBrush>>> cache;
    const quint64 key = color.isValid() ? quint64(color.rgba64()) : ~quint64(0);
    auto& byColor = cache[pattern];
    if (auto it = byColor.constFind(key); it != byColor.constEnd())
        return it->get();
    std::shared_ptr<const QBrush> brush;
    if (pattern == 2) {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Even rows paint columns 0 and 2, odd rows 1 and 3, so the image tiles without a seam.
        for (int y = 0; y < 4; ++y)
            for (int x = y % 2; x < 4; x += 2)
                image.setPixelColor(x, y, color);
        brush = std::make_shared<const QBrush>(image);
    } else {
        brush = std::make_shared<const QBrush>(color);
    }
    // The map's shared pointer keeps the brush alive, and its address stays valid when the hash
    // grows.
    byColor.insert(key, brush);
    return brush.get();
}
