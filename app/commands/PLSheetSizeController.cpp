/*
 * Lets the user edit a sheet's column and row counts and leaves the result in two numbers.
 * setSheet() loads the limits, the counts and the used area. After that, a change in either spin
 * box goes through setColumns() or setRows(), which store the count, bring the field in line and
 * recolour both fields. ok() commits half-typed text through the same two setters before it closes
 * the dialog.
 */
#include "PLSheetSizeController.h"

#include "PLLocalizedFormat.h"
#include "TSSheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Keyboard tracking makes valueChanged fire while digits are typed, so the colour follows each
// keystroke. The minimum of 1 matches a last valid index of 0.
QSpinBox* countField(const char* name)
{
    auto* field = new QSpinBox;
    field->setObjectName(QString::fromLatin1(name));
    field->setMinimum(1);
    field->setAccelerated(true);
    field->setKeyboardTracking(true);
    field->setMinimumWidth(110);
    return field;
}

void showColor(QSpinBox* field, const QColor& color)
{
    // "Black" is the field's own text colour, so that a dark theme keeps it readable.
    QPalette palette = QApplication::palette(field);
    // The palette is built afresh from the application's, so a red set earlier disappears as soon
    // as black is asked for.
    if (color != QColor(Qt::black))
        palette.setColor(QPalette::Text, color);
    field->setPalette(palette);
}

} // namespace

PLSheetSizeController::PLSheetSizeController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PLSheetSize"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Sheet Size")));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_columnsField = countField("columnsUsedTextField");
    m_rowsField = countField("rowsUsedTextField");
    m_columnsUsed = new QLabel;
    m_columnsUsed->setObjectName(QStringLiteral("textColumnsUsed"));
    m_rowsUsed = new QLabel;
    m_rowsUsed->setObjectName(QStringLiteral("textRowsUsed"));
    auto* columnsLabel = new QLabel(PLLocalizedString(QStringLiteral("&Columns:")));
    columnsLabel->setBuddy(m_columnsField);
    auto* rowsLabel = new QLabel(PLLocalizedString(QStringLiteral("&Rows:")));
    rowsLabel->setBuddy(m_rowsField);
    grid->addWidget(columnsLabel, 0, 0);
    grid->addWidget(m_columnsField, 0, 1);
    grid->addWidget(m_columnsUsed, 0, 2);
    grid->addWidget(rowsLabel, 1, 0);
    grid->addWidget(m_rowsField, 1, 1);
    grid->addWidget(m_rowsUsed, 1, 2);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    // An auto-default Cancel would take over the default role from OK whenever it had the focus.
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("okButton"));
    layout->addWidget(buttons);
    // Return in a field means OK: the dialog learns its default button once the button is in it.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &PLSheetSizeController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_columnsField, &QSpinBox::valueChanged, this, [this](int value) { setColumns(value); });
    connect(m_rowsField, &QSpinBox::valueChanged, this, [this](int value) { setRows(value); });
    setTabOrder(m_columnsField, m_rowsField);
    m_columnsField->setFocus();
}

PLSheetSizeController::~PLSheetSizeController()
{
    setSheet(nullptr);
}

void PLSheetSizeController::setSheet(TSSheet* sheet)
{
    // Passing the same sheet again keeps the counts being edited. Passing null only drops the
    // reference: the counts, limits and labels stay as they were.
    if (m_sheet.get() == sheet)
        return;
    m_sheet = Ref<TSSheet>(sheet);
    if (!sheet)
        return;
    m_used = sheet->usedColumnsRows();
    // The limits go in before the counts, because a spin box cuts a value to its maximum, which
    // starts at 99. A sheet whose maxColumns() is 255 has to show 256.
    m_columnsField->setMaximum(std::max(MaximumColumns, sheet->maxColumns() + 1));
    m_rowsField->setMaximum(std::max(MaximumRows, sheet->maxRows() + 1));
    setColumns(sheet->maxColumns() + 1);
    setRows(sheet->maxRows() + 1);
    m_columnsUsed->setText(PLLocalizedFormat(QStringLiteral("%d used"), m_used.column + 1));
    m_rowsUsed->setText(PLLocalizedFormat(QStringLiteral("%d used"), m_used.row + 1));
}

void PLSheetSizeController::setColumns(int columns)
{
    // setValue() comes back here through valueChanged. By then the field holds the same number, so
    // the second call stops there.
    m_columns = columns;
    if (m_columnsField->value() != columns)
        m_columnsField->setValue(columns);
    showColors();
}

void PLSheetSizeController::setRows(int rows)
{
    m_rows = rows;
    if (m_rowsField->value() != rows)
        m_rowsField->setValue(rows);
    showColors();
}

QColor PLSheetSizeController::columnsTextColor() const
{
    // A count is compared with an index: if the last used column is 4, a count of 5 keeps it and
    // is black, while 4 would cut it off and is red.
    return m_columns > m_used.column ? QColor(Qt::black) : QColor(Qt::red);
}

QColor PLSheetSizeController::rowsTextColor() const
{
    return m_rows > m_used.row ? QColor(Qt::black) : QColor(Qt::red);
}

void PLSheetSizeController::showColors()
{
    showColor(m_columnsField, columnsTextColor());
    showColor(m_rowsField, rowsTextColor());
}

void PLSheetSizeController::ok()
{
    // What is being typed counts; a field without a count keeps the dialog open.
    for (QSpinBox* field : {m_columnsField, m_rowsField}) {
        if (!field->hasAcceptableInput()) {
            field->setFocus();
            field->selectAll();
            return;
        }
        field->interpretText();
    }
    // interpretText() sends no signal when the value stays the same, so the counts are taken from
    // the fields once more.
    setColumns(m_columnsField->value());
    setRows(m_rowsField->value());
    done(1);
}
