/*
 * Offers three exclusive radio buttons and two lists of sheet names, and reports the selection as
 * a button id and the lists' current texts. The id is also the button's grid row and its Choice
 * value, so titles, rows and enum must keep one order. Toggling a button or refilling the lists
 * ends in changeSheets, which enables the lists for a range only.
 */
#include "PLSheetChoice.h"

#include "PLLocalizedFormat.h"
#include "TSSheet.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

PLSheetChoice::PLSheetChoice(QWidget* parent)
    : QGroupBox(PLLocalizedString(QStringLiteral("Sheets")), parent)
{
    setObjectName(QStringLiteral("sheetChoice"));
    auto* layout = new QGridLayout(this);
    m_matrix = new QButtonGroup(this);
    const char* titles[] = {"&All sheets", "Active &sheet", "&From"};
    for (int tag = 0; tag < 3; ++tag) {
        auto* button = new QRadioButton(PLLocalizedString(QString::fromUtf8(titles[tag])), this);
        m_matrix->addButton(button, tag);
        layout->addWidget(button, tag, 0);
    }
    m_fromPopUp = new QComboBox(this);
    m_toPopUp = new QComboBox(this);
    layout->addWidget(m_fromPopUp, 2, 1);
    layout->addWidget(new QLabel(PLLocalizedString(QStringLiteral("to")), this), 2, 2);
    layout->addWidget(m_toPopUp, 2, 3);
    layout->setRowStretch(3, 1);
    // Checked before the signal is connected, so the direct call below sets the lists' first
    // state.
    m_matrix->button(AllSheets)->setChecked(true);
    connect(m_matrix, &QButtonGroup::idToggled, this, [this](int, bool) { changeSheets(); });
    changeSheets();
}

void PLSheetChoice::setSheets(const QList<Ref<TSSheet>>& sheets)
{
    m_fromPopUp->clear();
    m_toPopUp->clear();
    for (const Ref<TSSheet>& sheet : sheets) {
        m_fromPopUp->addItem(sheet->name());
        m_toPopUp->addItem(sheet->name());
    }
    // The first item added selects itself in both lists, so only this one needs moving: three
    // sheets give index 2.
    if (!sheets.isEmpty())
        m_toPopUp->setCurrentIndex(int(sheets.size()) - 1);
    changeSheets();
}

int PLSheetChoice::choice() const
{
    return m_matrix->checkedId();
}

void PLSheetChoice::setChoice(int tag)
{
    // A tag outside 0 to 2 finds no button and leaves the choice unchanged.
    if (QAbstractButton* button = m_matrix->button(tag))
        button->setChecked(true);
}

QString PLSheetChoice::fromSheet() const
{
    return m_fromPopUp->currentText();
}

QString PLSheetChoice::toSheet() const
{
    return m_toPopUp->currentText();
}

void PLSheetChoice::setRange(const QString& from, const QString& to)
{
    // These lists are not editable, so a name they lack leaves the current entry selected.
    m_fromPopUp->setCurrentText(from);
    m_toPopUp->setCurrentText(to);
}

void PLSheetChoice::changeSheets()
{
    const bool range = choice() == SheetRange;
    m_fromPopUp->setEnabled(range);
    m_toPopUp->setEnabled(range);
}
