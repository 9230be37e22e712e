/*
 * Asks for the export format and, for PDF, the sheets, and hands the return code to a completion
 * function. The format is the checked id of a button group whose ids equal the ExportType values,
 * and the sheet choice is passed straight through to a PLSheetChoice. run() returns before the
 * answer is known, so callers must continue in the completion. The object can be run again and
 * keeps its choices in between.
 */
#include "PLExportController.h"

#include "PLApplication.h"

#include "PLLocalizedFormat.h"
#include "PLSheetChoice.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

PLExportController::Answerer& answerer()
{
    // A function-local static is built on first use, so it does not depend on the initialisation
    // order of other globals.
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
    // The loop index becomes the button id, so the titles must stay in ExportType order.
    for (int tag = 0; tag < 4; ++tag) {
        auto* button = new QRadioButton(PLLocalizedString(QString::fromUtf8(formats[tag])), this);
        m_exportMatrix->addButton(button, tag);
        layout->addWidget(button);
    }
    m_exportMatrix->button(PDF)->setChecked(true);

    m_sheetsBox = new PLSheetChoice(this);
    layout->addWidget(m_sheetsBox);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* exportButton = buttons->addButton(PLLocalizedString(QStringLiteral("Export...")), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    exportButton->setDefault(true);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(0); });
    // Only PDF takes a choice of sheets. The box starts enabled because PDF was checked before
    // this connection was made.
    connect(m_exportMatrix, &QButtonGroup::idToggled, this, [this](int, bool) {
        m_sheetsBox->setEnabled(exportAs() == PDF);
    });
}

int PLExportController::exportAs() const
{
    return m_exportMatrix->checkedId();
}

void PLExportController::setExportAs(int tag)
{
    // An unknown tag finds no button and leaves the choice as it is.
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
    // Arrow keys change the format wherever the focus is, except inside the sheets box, whose own
    // controls need them.
    if (event->key() == Qt::Key_Up && event->modifiers() == Qt::NoModifier && !m_sheetsBox->isAncestorOf(focusWidget()))
        moveUp();
    else if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && !m_sheetsBox->isAncestorOf(focusWidget()))
        moveDown();
    else
        QDialog::keyPressEvent(event);
}

void PLExportController::setSheets(const QList<Ref<TSSheet>>& sheets)
{
    m_sheetsBox->setSheets(sheets);
}

int PLExportController::exportSheets() const
{
    return m_sheetsBox->choice();
}

void PLExportController::setExportSheets(int tag)
{
    m_sheetsBox->setChoice(tag);
}

QString PLExportController::exportFromSheet() const
{
    return m_sheetsBox->fromSheet();
}

QString PLExportController::exportToSheet() const
{
    return m_sheetsBox->toSheet();
}

void PLExportController::setExportRange(const QString& from, const QString& to)
{
    m_sheetsBox->setRange(from, to);
}

void PLExportController::run(std::function<void(int returnCode)> completion)
{
    if (answerer()) {
        const int code = answerer()(*this);
        // The completion runs on a later turn, as with a dialog on screen, so a caller never sees
        // it run inside run().
        QTimer::singleShot(0, this, [completion = std::move(completion), code] { completion(code); });
        return;
    }
    // The dialog is reused, so the previous run's completion must go first; otherwise one answer
    // would call both.
    disconnect(m_completion);
    m_completion = connect(this, &QDialog::finished, this, [completion = std::move(completion)](int code) { completion(code); });
    m_exportMatrix->checkedButton()->setFocus();
    if (parentWidget()) {
        PLApplication::beginSheet(this);
    } else {
        setWindowModality(Qt::ApplicationModal);
        show();
    }
}
