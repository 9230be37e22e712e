#include "PLExportController.h"

#include "PLLocalizedFormat.h"
#include "TSSheet.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

PLExportController::Answerer& answerer()
{
    static PLExportController::Answerer a;
    return a;
}

} // namespace

void PLExportController::setAnswererForTesting(Answerer a)
{
    answerer() = std::move(a);
}

PLExportController::PLExportController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Export")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(PLLocalizedString(QStringLiteral("Export the document as:")), this));

    m_exportMatrix = new QButtonGroup(this);
    const char* formats[] = {"&PDF", "&CSV (active sheet)", "&Excel 97", "&OpenDocument spreadsheet"};
    for (int tag = 0; tag < 4; ++tag) {
        auto* button = new QRadioButton(PLLocalizedString(QString::fromUtf8(formats[tag])), this);
        m_exportMatrix->addButton(button, tag);
        layout->addWidget(button);
    }
    m_exportMatrix->button(PDF)->setChecked(true);

    m_sheetsBox = new QGroupBox(PLLocalizedString(QStringLiteral("Sheets")), this);
    auto* sheets = new QGridLayout(m_sheetsBox);
    m_sheetsMatrix = new QButtonGroup(this);
    const char* choices[] = {"&All sheets", "Active &sheet", "&From"};
    for (int tag = 0; tag < 3; ++tag) {
        auto* button = new QRadioButton(PLLocalizedString(QString::fromUtf8(choices[tag])), m_sheetsBox);
        m_sheetsMatrix->addButton(button, tag);
        sheets->addWidget(button, tag, 0);
    }
    m_sheetFromPopUp = new QComboBox(m_sheetsBox);
    m_sheetToPopUp = new QComboBox(m_sheetsBox);
    sheets->addWidget(m_sheetFromPopUp, 2, 1);
    sheets->addWidget(new QLabel(PLLocalizedString(QStringLiteral("to")), m_sheetsBox), 2, 2);
    sheets->addWidget(m_sheetToPopUp, 2, 3);
    m_sheetsMatrix->button(AllSheets)->setChecked(true);
    layout->addWidget(m_sheetsBox);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* exportButton = buttons->addButton(PLLocalizedString(QStringLiteral("Export...")), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    exportButton->setDefault(true);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(0); });
    connect(m_sheetsMatrix, &QButtonGroup::idToggled, this, [this](int, bool) { changeExportSheets(); });
    connect(m_exportMatrix, &QButtonGroup::idToggled, this, [this](int, bool) {
        m_sheetsBox->setEnabled(exportAs() == PDF);
    });
    changeExportSheets();
}

int PLExportController::exportAs() const
{
    return m_exportMatrix->checkedId();
}

void PLExportController::setExportAs(int tag)
{
    if (QAbstractButton* button = m_exportMatrix->button(tag))
        button->setChecked(true);
}

void PLExportController::moveUp()
{
    if (exportAs() > 0)
        setExportAs(exportAs() - 1);
}

void PLExportController::moveDown()
{
    if (exportAs() < OpenDocument)
        setExportAs(exportAs() + 1);
}

void PLExportController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up && event->modifiers() == Qt::NoModifier && !m_sheetsBox->isAncestorOf(focusWidget()))
        moveUp();
    else if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && !m_sheetsBox->isAncestorOf(focusWidget()))
        moveDown();
    else
        QDialog::keyPressEvent(event);
}

void PLExportController::setSheets(const QList<Ref<TSSheet>>& sheets)
{
    m_sheetFromPopUp->clear();
    m_sheetToPopUp->clear();
    for (const Ref<TSSheet>& sheet : sheets) {
        m_sheetFromPopUp->addItem(sheet->name());
        m_sheetToPopUp->addItem(sheet->name());
    }
    if (!sheets.isEmpty())
        m_sheetToPopUp->setCurrentIndex(int(sheets.size()) - 1);
}

int PLExportController::exportSheets() const
{
    return m_sheetsMatrix->checkedId();
}

void PLExportController::setExportSheets(int tag)
{
    if (QAbstractButton* button = m_sheetsMatrix->button(tag))
        button->setChecked(true);
}

QString PLExportController::exportFromSheet() const
{
    return m_sheetFromPopUp->currentText();
}

QString PLExportController::exportToSheet() const
{
    return m_sheetToPopUp->currentText();
}

void PLExportController::setExportRange(const QString& from, const QString& to)
{
    m_sheetFromPopUp->setCurrentText(from);
    m_sheetToPopUp->setCurrentText(to);
}

void PLExportController::changeExportSheets()
{
    const bool range = exportSheets() == SheetRange;
    m_sheetFromPopUp->setEnabled(range);
    m_sheetToPopUp->setEnabled(range);
}

void PLExportController::run(std::function<void(int returnCode)> completion)
{
    if (answerer()) {
        const int code = answerer()(*this);
        QTimer::singleShot(0, this, [completion = std::move(completion), code] { completion(code); });
        return;
    }
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    disconnect(this, &QDialog::finished, nullptr, nullptr);
    connect(this, &QDialog::finished, this, [completion = std::move(completion)](int code) { completion(code); });
    m_exportMatrix->checkedButton()->setFocus();
    open();
}
