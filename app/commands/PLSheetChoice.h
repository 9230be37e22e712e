#pragma once

#include "RefCounted.h"

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QComboBox;
class TSSheet;

// Which sheets a print or PDF export takes: all (tag 0), the active one (1) or a range
// (2) from one named sheet to another, whose two lists count only for a range.
class PLSheetChoice : public QGroupBox {
    Q_OBJECT
public:
    enum Choice { AllSheets = 0, ActiveSheet = 1, SheetRange = 2 };

    explicit PLSheetChoice(QWidget* parent = nullptr);

    // Both lists get every sheet's name in order; the range runs from the first to the last.
    void setSheets(const QList<Ref<TSSheet>>& sheets);
    int choice() const;
    void setChoice(int tag);
    QString fromSheet() const;
    QString toSheet() const;
    void setRange(const QString& from, const QString& to);
    void changeSheets();

private:
    QButtonGroup* m_matrix = nullptr;
    QComboBox* m_fromPopUp = nullptr;
    QComboBox* m_toPopUp = nullptr;
};
