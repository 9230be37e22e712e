#pragma once

// A sheet in a workbook, its cells in a pinned font, painted into images: the block is
// placed 10 device pixels in from the image's corner so that its outer grid lines show.

#include "TSCell.h"
#include "TSCellPainter.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSDrawingDelegate.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

struct PaintFixture : ::testing::Test {
    static constexpr int Margin = 10;
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));

    PaintFixture()
    {
        document->setUndoManager(&undo);
        sheet->setDocument(document.get());
        QFont font(QStringLiteral("DejaVu Sans"));
        // Small enough for the classic 15-point rows at the screen's 96 dots per inch.
        font.setPointSizeF(8.0);
        sheet->setCellFont(font, -1, -1);
        sheet->setDefaultRowHeight(15.0f);
        undo.disableUndoRegistration();
        UserDefaults::standard().setValue(TSShowCommentHint, false);
        UserDefaults::standard().setValue(TSShowNumberFitHint, false);
    }
    ~PaintFixture() override
    {
        UserDefaults::standard().removeValue(TSShowCommentHint);
        UserDefaults::standard().removeValue(TSShowNumberFitHint);
        sheet->close();
    }

    void number(int c, int r, double value) { sheet->setCellExpression(TSExprNumber::numberWithDouble(value).get(), c, r, false); }
    void text(int c, int r, const QString& value) { sheet->setCellExpression(TSExprString::stringWithString(value).get(), c, r, false); }
    TSCell* cell(int c, int r) const { return sheet->cellAtColumnIndex(c, r); }

    // The device pixel of a view coordinate where the block starts at the sheet's origin.
    static int device(qreal v, float zoom) { return Margin + int(std::floor((v - 0.5) * zoom + 1e-6)); }

    // Paints columns and rows [c0, c1] x [r0, r1] on white, the block's top-left corner at
    // the margin.
    QImage paint(int c0, int r0, int c1, int r1, float zoom = 1.0f, bool print = false,
                 TSDrawingDelegate* delegate = nullptr, QSize size = QSize(400, 200)) const
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paintInto(painter, c0, r0, c1, r1, zoom, print, delegate);
        }
        return image;
    }

    void paintInto(QPainter& painter, int c0, int r0, int c1, int r1, float zoom, bool print,
                   TSDrawingDelegate* delegate) const
    {
        const qreal x = c0 > 0 ? sheet->widthFromColumnIndex(0, c0 - 1) : 0.0;
        const qreal y = r0 > 0 ? sheet->heightFromRowIndex(0, r0 - 1) : 0.0;
        painter.translate(Margin, Margin);
        painter.scale(zoom, zoom);
        painter.translate(-x, -y);
        const QRectF rect(x, y, sheet->widthFromColumnIndex(c0, c1), sheet->heightFromRowIndex(r0, r1));
        TSCellPainter::drawCellsInRect(painter, *sheet, rect, r0, r1, c0, c1, zoom, false, print, delegate);
    }

    // Paints for paper (a recorded picture) and plays the picture back into an image.
    QImage paintForPrint(int c0, int r0, int c1, int r1, float zoom, QSize size) const
    {
        QPicture picture;
        {
            QPainter recorder(&picture);
            paintInto(recorder, c0, r0, c1, r1, zoom, true, nullptr);
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        picture.play(&painter);
        return image;
    }

    static bool near(QColor a, QColor b, int tolerance = 8)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
            && std::abs(a.blue() - b.blue()) <= tolerance;
    }
    static QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
    static QColor grid() { return QColor(204, 204, 204); }
    // Pixels darker than a light grey: ink of text or lines.
    static int inkIn(const QImage& image, const QRect& area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++count;
        return count;
    }
};

// Answers tints and handles from tables.
struct TableDelegate : TSDrawingDelegate {
    QHash<QPair<int, int>, QColor> tints;
    QSet<QPair<int, int>> handles;
    QColor handleColor;
    QColor alternateBackgroundColorForColumn(int column, int row) override { return tints.value({column, row}); }
    bool showPopUpHandleAtColumn(int column, int row) override { return handles.contains({column, row}); }
    QColor colorForPopUpHandleAtColumn(int column, int row) override
    {
        return handleColor.isValid() ? handleColor : TSDrawingDelegate::colorForPopUpHandleAtColumn(column, row);
    }
};
