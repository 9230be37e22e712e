#pragma once

class QBrush;
class QColor;

// Shared fills for patterned backgrounds: pattern 2 paints a fine checkerboard of the colour,
// pattern 0 nothing, every other pattern the plain colour. One brush is made per pattern and
// colour and kept for the process.
class TSPatternedBackground {
public:
    // The shared brush, or null for pattern 0.
    static const QBrush* patternedBackgroundForPattern(int pattern, const QColor& color);
};
