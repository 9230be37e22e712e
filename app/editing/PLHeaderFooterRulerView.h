#pragma once

#include <QList>
#include <QPointer>
#include <QTextOption>
#include <QWidget>

class QTextEdit;

// The ruler over a page while its header or footer is edited: the paper with its margins
// in the user's unit (zero at the paper's left edge, the text area white), and the markers
// of the edited paragraph: its tab stops, the first-line indent and the tail indent (the
// head indent is never shown). A click adds a left tab; a double click on a tab turns it
// left → centre → right → left (a decimal tab keeps its kind); a drag moves a marker.
class PLHeaderFooterRulerView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Tab, FirstLineIndent, TailIndent };
    struct Marker {
        Kind kind = Kind::Tab;
        QTextOption::TabType type = QTextOption::LeftTab;
        qreal location = 0.0; // points from the text's left edge
    };
    static constexpr int Thickness = 22;

    explicit PLHeaderFooterRulerView(QWidget* parent = nullptr);

    // The editor whose paragraph the markers show and change.
    void setClient(QTextEdit* client);
    QTextEdit* client() const { return m_client; }
    // Where the paper's left edge and the text's left edge lie in this widget, and the zoom.
    void setPage(qreal paperLeft, qreal paperWidth, qreal leftMargin, qreal rightMargin, qreal scale);
    void setMeasurementUnit(const QString& unit);
    const QString& measurementUnit() const { return m_unit; }

    // Read again from the client's current paragraph.
    void updateMarkers();
    const QList<Marker>& markers() const { return m_markers; }
    // The last marker whose image covers a point of this widget, -1 for none.
    int markerAt(const QPointF& point) const;
    static QTextOption::TabType nextType(QTextOption::TabType type);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qreal xFor(qreal location) const;
    qreal locationFor(qreal x) const;
    // Writes the markers into the client's current paragraphs.
    void apply();

    QPointer<QTextEdit> m_client;
    QList<Marker> m_markers;
    QString m_unit = QStringLiteral("Points");
    qreal m_paperLeft = 0.0;
    qreal m_paperWidth = 0.0;
    qreal m_leftMargin = 0.0;
    qreal m_rightMargin = 0.0;
    qreal m_scale = 1.0;
    int m_dragged = -1;
};
