#pragma once

#include "TSTypes.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariantMap>

class PLEditView;
class TSSheet;

// The view state a workbook keeps: each sheet's settings in its own user data, and the
// pane tree. Points and rectangles are written as "{x, y}" and "{{x, y}, {width, height}}",
// cells as "column,row"; these forms are stored in files.
class PLViewSettings {
public:
    static inline const QString ScaleFactor = QStringLiteral("scaleFactor");
    static inline const QString ScrollPoint = QStringLiteral("scrollPoint");
    static inline const QString ViewMode = QStringLiteral("viewMode");
    static inline const QString SelectionFrom = QStringLiteral("selectionFrom");
    static inline const QString SelectionTo = QStringLiteral("selectionTo");
    static inline const QString SelectionCurrent = QStringLiteral("selectionCurrent");

    static QString pointString(QPointF point);
    // A text of another form gives false.
    static bool parsePoint(const QString& text, QPointF* point);
    static QString rectString(const QRectF& rect);
    static bool parseRect(const QString& text, QRectF* rect);
    static QString cellString(_TSPoint point);
    // Exactly two integers, else (NSNotFound, NSNotFound).
    static _TSPoint parseCell(const QString& text);

    // Applies a saved selection when it lies on the sheet: from and to within -1..max with
    // from before to, current within 0..max; anything else is logged and ignored.
    static bool applySelection(PLEditView* view, const QVariantMap& settings, const TSSheet* sheet);
    // Writes the view's mode and selection into a settings dictionary.
    static void storeView(const PLEditView* view, QVariantMap* settings);
};
