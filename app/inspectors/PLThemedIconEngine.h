#pragma once

#include <QByteArray>
#include <QHash>
#include <QIconEngine>
#include <QPixmap>

class QPalette;

// The program's own pictures, SVGs drawn in a dark grey ink on white paper, drawn for the
// palette in use: where the palette is dark (light text on dark windows) the ink takes the
// palette's text colour and the paper its base colour, so that a glyph such as the Function
// item's "f" does not vanish on a dark button; coloured parts keep their colours. Each size
// is drawn anew from the SVG, crisp at every device pixel ratio.
class PLThemedIconEngine : public QIconEngine {
public:
    explicit PLThemedIconEngine(const QString& path);

    // The picture of that name in the resources (":/images/<name>.svg"); a null icon when
    // there is none.
    static QIcon icon(const QString& name);
    // Whether the palette draws its windows darker than their text.
    static bool isDark(const QPalette& palette);
    // The SVG as the palette shows it: on a dark palette its ink and paper recoloured.
    static QByteArray forPalette(const QByteArray& svg, const QPalette& palette);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QString m_path;
    QByteArray m_svg;
    // Drawn pictures by size, mode and the colours they were drawn in.
    QHash<QString, QPixmap> m_drawn;
};
