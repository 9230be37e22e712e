#pragma once

#include <QFont>
#include <QMetaType>
#include <QString>
#include <algorithm>

// A pending font-panel change, applied to each style's own font: traits to add or remove,
// and optionally a new size or family. What it does not name stays as the font had it.
struct FontConversion {
    enum Trait : unsigned { Bold = 1, Italic = 2 };

    unsigned addTraits = 0;
    unsigned removeTraits = 0;
    double pointSize = 0.0; // 0 or less: keep the size
    double sizeChange = 0.0; // added to each font's own size (Bigger, Smaller), at least 1 point left
    QString family;         // empty: keep the family

    QFont convertFont(const QFont& font) const
    {
        QFont result = font;
        if (!family.isEmpty())
            result.setFamily(family);
        if (pointSize > 0.0)
            result.setPointSizeF(pointSize);
        if (sizeChange != 0.0 && result.pointSizeF() > 0.0)
            result.setPointSizeF(std::max(1.0, result.pointSizeF() + sizeChange));
        if (addTraits & Bold)
            result.setBold(true);
        if (removeTraits & Bold)
            result.setBold(false);
        if (addTraits & Italic)
            result.setItalic(true);
        if (removeTraits & Italic)
            result.setItalic(false);
        return result;
    }
};

Q_DECLARE_METATYPE(FontConversion)
