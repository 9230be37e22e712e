#pragma once

#include "CKChartData.h"
#include "CKChartView.h"
#include "CKTextAttributes.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <initializer_list>
#include <limits>
#include <vector>

// Fonts that the set-up script installs, so that measurements and pictures do not depend
// on what else a machine has.
inline QFont testFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A chart view with pinned fonts, flipped like the engine's, of the given size.
inline void pinFonts(CKChartView& view)
{
    view.setTitleAttributes(CKTextAttributes(testFont(10, true), view.titleAttributes().color));
    view.setValueLabelAttributes(CKTextAttributes(testFont(9), view.valueLabelAttributes().color));
    view.setCategoryLabelAttributes(CKTextAttributes(testFont(9), view.categoryLabelAttributes().color));
    view.setValueAttributes(CKTextAttributes(testFont(9), view.valueAttributes().color));
}

// A grid from rows of values; NaN stands for a missing entry.
inline Ref<CKChartData> makeGrid(std::initializer_list<std::initializer_list<double>> rows)
{
    int columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, int(row.size()));
    auto grid = makeRef<CKChartData>(_CKSize{columns, int(rows.size())});
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (double v : row) {
            grid->setValue(v == v ? CKValue(v) : CKValue(), c, r);
            ++c;
        }
        ++r;
    }
    return grid;
}

inline constexpr double gap = std::numeric_limits<double>::quiet_NaN();

inline QImage renderView(CKChartView& view)
{
    const QSize size(qCeil(view.frameSize().width()), qCeil(view.frameSize().height()));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.drawRect(painter, view.bounds());
    painter.end();
    return image;
}
