#pragma once

#include <QList>
#include <QWidget>

class PLInsprectorMatrixCell;
class QButtonGroup;

// The row of eight pane buttons at the top of an inspector panel; one is chosen at a time.
// A click chooses its button and sends `action`; whether Alt was held at the press is kept
// for the receiver to read.
class PLInsprectorMatrix : public QWidget {
    Q_OBJECT
public:
    explicit PLInsprectorMatrix(int count, QWidget* parent = nullptr);

    PLInsprectorMatrixCell* cellAtColumn(int column) const;
    int count() const { return int(m_cells.size()); }
    // The chosen button's tag, -1 with none.
    int selectedTag() const;
    void selectCellWithTag(int tag);
    bool wasAltClick() const { return m_altClick; }
    QSize sizeHint() const override;

signals:
    void action();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<PLInsprectorMatrixCell*> m_cells;
    QButtonGroup* m_group = nullptr;
    bool m_altClick = false;
};
