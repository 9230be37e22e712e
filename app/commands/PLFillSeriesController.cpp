/*
 * Gathers the direction, type, date unit and values for filling a series, and proposes values from
 * the selected cells. setSelection starts the proposals, which read the first cells along the fill
 * direction and write the text fields. Each text change revalidates its own field through the
 * workbook's parser, and the Fill button is on only while all three fields are valid. Parsing
 * needs the selection's sheet and document, so the selection must be set before the values can be
 * read.
 */
#include "PLFillSeriesController.h"

#include "PLLocalizedFormat.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExpression.h"
#include "TSParser.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Ids count from 0 in the order of the titles, so that order must match the constants the ids are
// compared with. The first button starts checked, which gives checkedId() a real id from the
// beginning.
QButtonGroup* matrix(QWidget* owner, QBoxLayout* layout, std::initializer_list<const char*> titles, const char* name)
{
    auto* group = new QButtonGroup(owner);
    group->setObjectName(QString::fromLatin1(name));
    int tag = 0;
    for (const char* title : titles) {
        auto* button = new QRadioButton(PLLocalizedString(QString::fromUtf8(title)), owner);
        group->addButton(button, tag++);
        layout->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return group;
}

// Only a filled cell with a number or a date can supply a start, a step or an end; text and empty
// cells are passed over.
bool usable(const TSCell* cell)
{
    return cell && !cell->isEmpty() && (cell->isNumber() || cell->isDate());
}

QString numberText(double value)
{
    return TSExprNumber::numberWithDouble(value)->content();
}

} // namespace

PLFillSeriesController::PLFillSeriesController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PLFillSeries"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Fill Series")));
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    layout->addLayout(choices);

    auto* directionBox = new QGroupBox(PLLocalizedString(QStringLiteral("Direction")), this);
    auto* directions = new QVBoxLayout(directionBox);
    m_fillMatrix = matrix(this, directions, {"&Up", "&Down", "&Left", "&Right"}, "fillMatrix");
    // Replaces the first-button default that matrix() set, so filling goes down unless the
    // selection suggests otherwise.
    m_fillMatrix->button(Down)->setChecked(true);
    choices->addWidget(directionBox);

    auto* typeBox = new QGroupBox(PLLocalizedString(QStringLiteral("Series Type")), this);
    auto* types = new QVBoxLayout(typeBox);
    m_typeMatrix = matrix(this, types, {"L&inear", "&Growth", "Da&te", "&No Series"}, "typeMatrix");
    choices->addWidget(typeBox);

    auto* unitColumn = new QVBoxLayout;
    m_dateUnitLable = new QLabel(PLLocalizedString(QStringLiteral("Date unit:")), this);
    m_dateUnitLable->setObjectName(QStringLiteral("dateUnitLable"));
    unitColumn->addWidget(m_dateUnitLable);
    m_dateUnitMatrix = matrix(this, unitColumn, {"D&ay", "&Weekday", "&Month", "&Year"}, "dateUnitMatrix");
    unitColumn->addStretch();
    choices->addLayout(unitColumn);

    auto* values = new QFormLayout;
    auto field = [this, values](const char* label, const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        values->addRow(PLLocalizedString(QString::fromUtf8(label)), edit);
        return edit;
    };
    m_startValueTextField = field("&Start value:", "startValueTextField");
    m_incrementTextField = field("In&crement:", "incrementTextField");
    m_endValueTextField = field("&End value:", "endValueTextField");
    m_incrementTextField->setText(QStringLiteral("1"));
    layout->addLayout(values);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_fillButton = buttons->addButton(PLLocalizedString(QStringLiteral("&Fill")), QDialogButtonBox::AcceptRole);
    m_fillButton->setObjectName(QStringLiteral("fillButton"));
    m_fillButton->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the increment received its "1", so that first text runs no validation.
    for (QLineEdit* edit : {m_startValueTextField, m_incrementTextField, m_endValueTextField})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { controlTextDidChange(edit); });
    // A change of type toggles two buttons, one off and one on; reacting to the checked one alone
    // runs changeType once.
    connect(m_typeMatrix, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            changeType();
    });

    // The layout's own type decides what is on at first.
    changeType();
}

PLFillSeriesController::~PLFillSeriesController() = default;

int PLFillSeriesController::fill() const
{
    return m_fillMatrix->checkedId();
}

int PLFillSeriesController::type() const
{
    return m_typeMatrix->checkedId();
}

int PLFillSeriesController::dateUnit() const
{
    return m_dateUnitMatrix->checkedId();
}

// The reference keeps the selection alive while the dialog uses it. A null selection clears it and
// leaves the fields as they are.
void PLFillSeriesController::setSelection(TSSelection* selection)
{
    m_selection = Ref<TSSelection>(selection);
    if (selection)
        preFill();
}

void PLFillSeriesController::focusIncrement()
{
    m_incrementTextField->setFocus();
    m_incrementTextField->selectAll();
}

void PLFillSeriesController::preFill()
{
    TSSelection* selection = m_selection.get();
    TSSheet* sheet = selection->sheet();
    if (!sheet)
        return;
    // Whole rows or columns count from the first index.
    const _TSPoint first{std::max(selection->from().column, 0), std::max(selection->from().row, 0)};
    // Both ends count: rows 2 to 6 make 5 rows.
    const int rows = selection->to().row - first.row + 1;
    const int columns = selection->to().column - first.column + 1;
    const _TSPoint current = selection->current();
    // Undoes what an earlier selection switched off before this one switches off its own
    // directions.
    for (QAbstractButton* button : m_fillMatrix->buttons())
        button->setEnabled(true);
    // A single row can only be filled sideways. The current cell marks where the user began: in
    // the first column it suggests filling to the right, elsewhere to the left.
    if (rows <= 1) {
        m_fillMatrix->button(Up)->setEnabled(false);
        m_fillMatrix->button(Down)->setEnabled(false);
        m_fillMatrix->button(current.column == first.column ? Right : Left)->setChecked(true);
    } else if (columns <= 1) {
        m_fillMatrix->button(Left)->setEnabled(false);
        m_fillMatrix->button(Right)->setEnabled(false);
        if (current.row == first.row)
            m_fillMatrix->button(Down)->setChecked(true);
    } else {
        m_fillMatrix->button(Down)->setChecked(true);
    }

    m_startValueEnabled = true;
    // The start cell, its neighbour in the fill direction and the far end, counted from the
    // first cell; n cells along the line.
    _TSPoint start, neighbour, far;
    int n = 0;
    const int direction = fill();
    // Positions are relative to the first cell. For five rows filled upwards the start is row 4,
    // the neighbour row 3 and the far end row 0; filled downwards they are 0, 1 and 4.
    if (columns <= 1 && (direction == Up || direction == Down)) {
        const bool up = direction == Up;
        start = {0, up ? rows - 1 : 0};
        neighbour = {0, up ? rows - 2 : 1};
        far = {0, up ? 0 : rows - 1};
        n = rows;
    } else if (rows <= 1 && (direction == Left || direction == Right)) {
        const bool left = direction == Left;
        start = {left ? columns - 1 : 0, 0};
        neighbour = {left ? columns - 2 : 1, 0};
        far = {left ? 0 : columns - 1, 0};
        n = columns;
    } else {
        // A block: each line continues from its own first cell.
        m_startValueTextField->setEnabled(false);
        // Remembered as well as applied, because changeType() sets the field's state again and
        // would otherwise switch it back on for a block.
        m_startValueEnabled = false;
        m_incrementTextField->setText(QStringLiteral("1"));
        focusIncrement();
        return;
    }
    // Turns a relative position into a sheet cell. A position before the first row or column gives
    // null, which usable() rejects.
    auto cellAt = [&](_TSPoint p) -> TSCell* {
        const int column = first.column + p.column;
        const int row = first.row + p.row;
        return column >= 0 && row >= 0 ? sheet->cellAtColumnIndex(column, row) : nullptr;
    };
    TSCell* startCell = cellAt(start);
    // With no number or date to start from, no step can be worked out, so the fields keep their
    // present text.
    if (!usable(startCell))
        return;
    m_startValueTextField->setText(startCell->content());
    const double s = startCell->doubleValue();
    // The neighbour decides the step when it is usable: 10 followed by 12.5 proposes 2.5.
    // Otherwise the far end is spread over the gaps between the cells: 10 and 30 at the ends of
    // five cells give (30 - 10) / 4 = 5, and 30 becomes the end value.
    if (TSCell* next = cellAt(neighbour); usable(next)) {
        m_incrementTextField->setText(numberText(next->doubleValue() - s));
    } else if (TSCell* end = cellAt(far); n >= 2 && usable(end)) {
        // One cell is its own far end: no step to divide out.
        m_incrementTextField->setText(numberText((end->doubleValue() - s) / (n - 1)));
        m_endValueTextField->setText(numberText(end->doubleValue()));
    }
    focusIncrement();
}

void PLFillSeriesController::changeType()
{
    const int t = type();
    // The theme's text colour while dates are chosen, its greyed one otherwise.
    m_dateUnitLable->setEnabled(t == Date);
    for (QAbstractButton* button : m_dateUnitMatrix->buttons())
        button->setEnabled(t == Date);
    // Read before the fields are switched below, since afterwards the old state is lost. The focus
    // then moves to the increment only on return from No Series, not on each change between the
    // other types.
    const bool incrementWasOff = !m_incrementTextField->isEnabled();
    // Two conditions meet here: the selection must allow a single start value, and the type must
    // use one.
    m_startValueTextField->setEnabled(m_startValueEnabled && t != NoSeries);
    m_incrementTextField->setEnabled(t != NoSeries);
    m_endValueTextField->setEnabled(t != NoSeries);
    if (incrementWasOff && m_incrementTextField->isEnabled())
        focusIncrement();
}

// Only the edited field is parsed again; the other two keep the result of their last change.
void PLFillSeriesController::controlTextDidChange(QLineEdit* field)
{
    if (field == m_startValueTextField)
        m_startValueValid = validateStartValue();
    else if (field == m_incrementTextField)
        m_incrementValid = validateIncrement();
    else if (field == m_endValueTextField)
        m_endValueValid = validateEndValue();
    m_fillButton->setEnabled(m_startValueValid && m_incrementValid && m_endValueValid);
}

// Returns null for an empty field, a missing selection, sheet or document, text that does not
// parse, and anything that is not a plain result. Callers need only the one null check.
Ref<TSExpression> PLFillSeriesController::parsed(const QLineEdit* field) const
{
    TSSheet* sheet = m_selection ? m_selection->sheet() : nullptr;
    TSDocument* document = sheet ? sheet->document() : nullptr;
    const QString text = field->text();
    if (!document || text.isEmpty())
        return nullptr;
    Ref<TSExpression> expression = document->parser()->parseExpression(text, sheet);
    // Only what the text stands for itself: a formula is no value here.
    if (!expression || !expression->isResult())
        return nullptr;
    // A date counts its days from the workbook's date offset, which it reads through its sheet.
    expression->setSheet(sheet);
    return expression;
}

bool PLFillSeriesController::validate(const QLineEdit* field, bool datesToo) const
{
    // An empty field is valid because it means that no value was given; value() then returns
    // nothing for it.
    if (field->text().isEmpty())
        return true;
    const Ref<TSExpression> expression = parsed(field);
    if (!expression)
        return false;
    // Dates and times are settled before the number test, so `datesToo` alone decides about them.
    if (expression->isDate() || expression->isTime())
        return datesToo;
    return expression->isNumber();
}

// Nothing comes back both for an empty field and for an unusable one; validate() tells the two
// apart, accepting the first and refusing the second.
std::optional<double> PLFillSeriesController::value(const QLineEdit* field, bool datesToo) const
{
    const Ref<TSExpression> expression = parsed(field);
    if (!expression)
        return std::nullopt;
    if (expression->isDate() || expression->isTime())
        return datesToo ? std::optional<double>(expression->doubleValue()) : std::nullopt;
    if (expression->isNumber())
        return expression->doubleValue();
    return std::nullopt;
}

bool PLFillSeriesController::validateStartValue() const
{
    return validate(m_startValueTextField, true);
}

bool PLFillSeriesController::validateIncrement() const
{
    // A step is a plain number even in a series of dates, so a date or time is refused here, while
    // the start and end accept them.
    return validate(m_incrementTextField, false);
}

bool PLFillSeriesController::validateEndValue() const
{
    return validate(m_endValueTextField, true);
}

// The text is parsed anew on each call, so the result follows the field as it is now and depends
// on the selection still being set.
std::optional<double> PLFillSeriesController::startValue() const
{
    return value(m_startValueTextField, true);
}

std::optional<double> PLFillSeriesController::increment() const
{
    // Passes the same `datesToo` as validateIncrement(). The two must agree, or a text could pass
    // the check and still yield no value.
    return value(m_incrementTextField, false);
}

std::optional<double> PLFillSeriesController::endValue() const
{
    return value(m_endValueTextField, true);
}
