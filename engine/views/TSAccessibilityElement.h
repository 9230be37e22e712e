#pragma once

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;
class TSHeaderView;
class TSView;

// One node of what a sheet view shows to assistive clients: the grid as a table, its rows,
// columns and cells, the row and column headers and their entries, the page header and footer.
// A node answers named attributes (TSAccessibilityKey) with plain values: strings, numbers,
// booleans, points and sizes in global screen coordinates, other nodes
// (TSAccessibilityElement*), lists of nodes, the window (QWidget*); an invalid QVariant is
// "nothing". Nodes hold positions, never cells, and compute every answer on request, so
// they never outlive what they describe.
class TSAccessibilityElement {
public:
    enum class Kind { Table, Row, Column, Cell, HeaderGroup, RowHeader, ColumnHeader, PageHeader, PageFooter };
    enum class Notification { Destroyed, ValueChanged, FocusChanged };
    using NotificationHandler = std::function<void(TSAccessibilityElement&, Notification)>;

    explicit TSAccessibilityElement(TSView* view) : m_view(view) {}
    virtual ~TSAccessibilityElement();
    TSAccessibilityElement(const TSAccessibilityElement&) = delete;
    TSAccessibilityElement& operator=(const TSAccessibilityElement&) = delete;

    virtual Kind kind() const = 0;
    virtual QStringList attributeNames() const = 0;
    virtual QVariant attributeValue(const QString& name) const = 0;
    virtual bool isAttributeSettable(const QString&) const { return false; }
    // The value is not examined by the nodes that act on a set.
    virtual void setAttributeValue(const QVariant&, const QString&) {}
    virtual TSAccessibilityElement* hitTest(QPointF) { return nullptr; }
    virtual TSAccessibilityElement* focusedElement() { return nullptr; }
    bool isIgnored() const { return false; }

    // Navigation one node at a time, so that a client walking a large sheet makes only the
    // nodes it visits (the Children attribute lists them all).
    virtual TSAccessibilityElement* parentElement() const { return nullptr; }
    virtual int childCount() const { return 0; }
    virtual TSAccessibilityElement* childAt(int) { return nullptr; }
    virtual int indexOfChild(const TSAccessibilityElement*) const { return -1; }
    // The widget a node stands for (the sheet view, a header view), if any.
    virtual QWidget* widget() const { return nullptr; }

    // Position (the lower-left corner) and Size as one rectangle with a top-left origin.
    QRectF screenRect() const;

    TSView* view() const { return m_view; }
    void setView(TSView* view) { m_view = view; }

    // Tells assistive clients; the platform adapter installs the handler.
    void post(Notification notification);
    static NotificationHandler notificationHandler();
    static void setNotificationHandler(NotificationHandler handler);

    // The platform adapter's registration of this node (0 when it has none).
    unsigned accessibleId() const { return m_accessibleId; }
    void setAccessibleId(unsigned id) { m_accessibleId = id; }

    // Global points of the sheet view's unzoomed units and of a header view's zoomed ones.
    static QPointF viewPointToScreen(const TSView* view, QPointF point);
    static QPointF screenToViewPoint(const TSView* view, QPointF screen);
    static QPointF headerPointToScreen(const TSHeaderView* header, QPointF point);
    static QPointF screenToHeaderPoint(const TSHeaderView* header, QPointF screen);
    static QVariant windowOf(const QWidget* widget);
    static QVariant elementVariant(TSAccessibilityElement* element);
    static TSAccessibilityElement* variantElement(const QVariant& value);

protected:
    TSView* m_view;

private:
    unsigned m_accessibleId = 0;
};

using TSAccessibilityElementList = QList<TSAccessibilityElement*>;
Q_DECLARE_METATYPE(TSAccessibilityElement*)
