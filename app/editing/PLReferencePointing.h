#pragma once

#include "PLEditViewDelegate.h"
#include "PLPlaceholderTextView.h"

#include <QObject>
#include <QPointF>
#include "TSViewGeometry.h"
#include <QPointer>

class PLDocument;
class PLEditView;
class PLTextFieldEditor;
class QTimer;
class TSSheet;

// Pointing at cells while a formula is typed: the document hands the active edit view this
// delegate, which previews in the tool tip the reference a click would insert, inserts it on
// a click, turns it into a range that follows a drag (scrolling at the edges), makes it
// absolute with Alt (column) and Ctrl (row), and names the sheet for a cell of another one.
class PLReferencePointing : public QObject, public PLEditViewDelegate {
    Q_OBJECT
public:
    explicit PLReferencePointing(PLDocument* document);
    ~PLReferencePointing() override;

    bool respondsToMouseMoved() const override { return true; }
    bool respondsToMouseDown() const override { return true; }
    void mouseMovedToPoint(_TSPoint point) override;
    void mouseDownAtPoint(_TSPoint point, const QMouseEvent* event) override;
    // The press tracks its own drag.
    void mouseDragToPoint(_TSPoint) override {}

    // A new input has pointed at nothing yet: its first click adds no argument separator.
    void reset();
    bool isTracking() const { return m_view != nullptr; }
    // Alt or Ctrl pressed or let go during a drag rewrites the "$" marks.
    void modifiersChanged(Qt::KeyboardModifiers modifiers);

    // "B3", "$B3", "B$3", "$B$3": Alt before the column letters, Ctrl before the row number.
    static QString referenceText(_TSPoint point, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Range = PLPlaceholderTextView::Range;
    void track(QPointF global, Qt::KeyboardModifiers flags);
    void endTracking();
    PLTextFieldEditor* field() const;
    QString sheetPrefix(TSSheet* sheet, bool quoted) const;

    QPointer<PLDocument> m_document;
    Range m_lastSelection{-1, 0};
    // The drag of one press.
    QPointer<PLEditView> m_view;
    QTimer* m_periodic = nullptr;
    QPointF m_global;
    TSPointF m_pressLocation;
    Qt::KeyboardModifiers m_flags;
    _TSPoint m_origin = TSNotFoundPoint;
    _TSPoint m_lastCell = TSNotFoundPoint;
    Qt::KeyboardModifiers m_lastFlags;
    int m_start = 0;
    int m_length = 0;
};
