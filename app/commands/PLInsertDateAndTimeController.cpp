/*
 * Shows a list of sample dates and reports the picked row as a pair of formatter styles, together
 * with an update tag. The samples come from one list built on first use. A table row and its place
 * in that list are the same number, and the style getters depend on this when they look the
 * current row up again. The lookup answers with null outside the list, which the getters turn into
 * 0. The caller reads the choice once the dialog has ended.
 */
#include "PLInsertDateAndTimeController.h"

#include "PLBasisController.h"
#include "PLLocalizedFormat.h"
#include "TSDateFormatter.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

PLInsertDateAndTimeController::PLInsertDateAndTimeController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("insertDateAndTime"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Date and Time")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(PLLocalizedString(QStringLiteral("Insert the date and time as:")), this));
    m_table = new QTableWidget(this);
    m_table->setColumnCount(1);
    m_table->setHorizontalHeaderLabels({PLLocalizedString(QStringLiteral("Format"))});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QList<Format>& formats = dateAndTimeFormats();
    m_table->setRowCount(int(formats.size()));
    // Rows are filled in list order and nothing here sorts the table, so row 6 shows the seventh
    // style pair, date 1 with time 1.
    for (int row = 0; row < formats.size(); ++row)
        m_table->setItem(row, 0, new QTableWidgetItem(objectValue(QStringLiteral("example"), row).toString()));
    PLBasisController::setFont(m_table->horizontalHeader()->font(), m_table);
    m_table->selectRow(0);
    // Tab leaves the table for the update pop-up; every row shows without scrolling.
    m_table->setTabKeyNavigation(false);
    // Measured after the rows and the font are set, because the vertical header's length, though
    // hidden, is the sum of the row heights. The frame counts twice, for top and bottom.
    m_table->setMinimumSize(320, m_table->horizontalHeader()->sizeHint().height() + m_table->verticalHeader()->length() + 2 * m_table->frameWidth());
    layout->addWidget(m_table);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(PLLocalizedString(QStringLiteral("Update:")), this);
    m_update = new QComboBox(this);
    m_update->setObjectName(QStringLiteral("automaticallyUpdate"));
    m_update->addItem(PLLocalizedString(QStringLiteral("Keep the date inserted")), 0);
    m_update->addItem(PLLocalizedString(QStringLiteral("Each time the workbook is opened")), 1);
    label->setBuddy(m_update);
    row->addWidget(label);
    row->addWidget(m_update, 1);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* insert = buttons->addButton(PLLocalizedString(QStringLiteral("Insert")), QDialogButtonBox::AcceptRole);
    insert->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

PLInsertDateAndTimeController::~PLInsertDateAndTimeController() = default;

// The clock reading is relabelled, not converted: 14:30 on a machine two hours ahead of GMT
// becomes 14:30 GMT, not 12:30, so the text keeps the hour on the user's clock.
QString PLInsertDateAndTimeController::textOf(const QDateTime& moment, int dateStyle, int timeStyle)
{
    // The engine shows dates at GMT: the wall-clock time is taken as a GMT time.
    const QDateTime wallClock(moment.date(), moment.time(), Qt::UTC);
    return TSDateFormatter::formatterWithDateStyle(dateStyle, timeStyle)->stringWithDate(wallClock, 0.0, {});
}

QList<PLInsertDateAndTimeController::Format> PLInsertDateAndTimeController::buildDateAndTimeFormats(const QDateTime& moment)
{
    // Pairs of date and time style, where 0 leaves that part out: four dates alone, two times
    // alone, then the four dates with time style 1. Their order is the order of the table rows.
    static constexpr int styles[][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    QList<Format> formats;
    for (const auto& [date, time] : styles)
        formats.append({textOf(moment, date, time), date, time});
    return formats;
}

const QList<PLInsertDateAndTimeController::Format>& PLInsertDateAndTimeController::dateAndTimeFormats()
{
    static const QList<Format> formats = buildDateAndTimeFormats(QDateTime::currentDateTime());
    return formats;
}

QVariant PLInsertDateAndTimeController::objectValue(const QString& column, int row)
{
    const QList<Format>& formats = dateAndTimeFormats();
    // currentRow gives -1 when no row is current, and that ends here too; toInt on the null value
    // then yields 0 for both styles.
    if (row < 0 || row >= formats.size())
        return {};
    const Format& format = formats[row];
    if (column == QLatin1String("example"))
        return format.example;
    if (column == QLatin1String("dateFormatterStyle"))
        return format.dateFormatterStyle;
    if (column == QLatin1String("timeFormatterStyle"))
        return format.timeFormatterStyle;
    return {};
}

int PLInsertDateAndTimeController::dateFormatterStyle() const
{
    return objectValue(QStringLiteral("dateFormatterStyle"), m_table->currentRow()).toInt();
}

int PLInsertDateAndTimeController::timeFormatterStyle() const
{
    return objectValue(QStringLiteral("timeFormatterStyle"), m_table->currentRow()).toInt();
}

int PLInsertDateAndTimeController::automaticallyUpdate() const
{
    return m_update->currentData().toInt();
}

void PLInsertDateAndTimeController::setAutomaticallyUpdate(int tag)
{
    // findData gives -1 for a tag that is not in the list, and max turns this into index 0, so an
    // unknown tag such as 7 selects the entry that keeps the date.
    m_update->setCurrentIndex(std::max(0, m_update->findData(tag)));
}
