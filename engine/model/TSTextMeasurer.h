#pragma once

#include <QSizeF>

class QFont;
class QString;

// Stands in for the font system when cell text is measured: the size of a text's lines
// set in a font, wrapped at a width (0 or less: unwrapped), and the height of one line.
// Tests install a fixed one so that fitted sizes do not depend on the installed fonts;
// without one the cells lay out with the platform's text layout.
class TSTextMeasurer {
public:
    virtual ~TSTextMeasurer() = default;
    virtual QSizeF textSize(const QString& text, const QFont& font, double wrapWidth) const = 0;
    virtual float lineHeight(const QFont& font) const = 0;

    // The installed measurer, or none; the caller keeps it alive while installed.
    static const TSTextMeasurer* installed();
    static void install(const TSTextMeasurer* measurer);
};
