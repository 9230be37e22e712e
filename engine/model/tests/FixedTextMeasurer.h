#pragma once

#include "TSTextMeasurer.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <cmath>

// Text measured without fonts: every UTF-16 unit advances the same, every line is as high
// as the next; wrapping breaks at the width, not at words. Installed while it lives.
class FixedTextMeasurer : public TSTextMeasurer {
public:
    explicit FixedTextMeasurer(double advance = 6.0, float lineHeight = 15.7f) : m_advance(advance), m_lineHeight(lineHeight)
    {
        install(this);
    }
    ~FixedTextMeasurer() override { install(nullptr); }

    QSizeF textSize(const QString& text, const QFont&, double wrapWidth) const override
    {
        double width = 0.0;
        int lines = 0;
        for (const QString& paragraph : text.split(u'\n')) {
            const double natural = paragraph.size() * m_advance;
            int count = 1;
            double widest = natural;
            if (wrapWidth > 0.0 && natural > wrapWidth) {
                const int perLine = std::max(1, int(wrapWidth / m_advance));
                count = int((paragraph.size() + perLine - 1) / perLine);
                widest = perLine * m_advance;
            }
            width = std::max(width, widest);
            lines += count;
        }
        return QSizeF(width, lines * double(m_lineHeight));
    }
    float lineHeight(const QFont&) const override { return m_lineHeight; }
    void setLineHeight(float height) { m_lineHeight = height; }

private:
    double m_advance;
    float m_lineHeight;
};
