/*
 * Lets the user preview a delimited text file and settle how it is read before importing it. The
 * separator and encoding controls write user defaults, and reloadPreview() has the loader read the
 * file again under the defaults then in force; only the row count is passed directly. At
 * construction the head of the file is examined and its findings go into those defaults, then the
 * controls are filled and the first preview is read. The proposals stay if ok() ends the dialog
 * and are otherwise taken back. The view shows a sheet of a workbook owned here, so it must be
 * switched away before that workbook closes.
 */
#include "PLImportCSVController.h"

#include "PLCSVEncodingTransformer.h"
#include "PLDocument.h"
#include "PLLocalizedFormat.h"
#include "TSCSVLoader.h"
#include "TSCSVProposal.h"
#include "TSCSVSettings.h"
#include "TSDocument.h"
#include "TSScrollView.h"
#include "TSSheet.h"
#include "TSView.h"
#include "UserDefaults.h"
#include "ValueTransformer.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString SeparatorTransformer = QStringLiteral("CSVSeparatorTransformer");
const QString EncodingTransformer = QStringLiteral("CSVEncodingTransformer");

// Turns a stored value into the text a control shows. Without a transformer under that name the
// value passes through as it is, so a comma still shows as a comma.
QVariant forward(const QString& name, const QVariant& value)
{
    const ValueTransformer* transformer = ValueTransformer::valueTransformerForName(name);
    return transformer ? transformer->transformedValue(value) : value;
}

// The way back from the text shown to the stored value, with the same pass-through, so that both
// directions agree when there is no transformer.
QVariant reverse(const QString& name, const QVariant& value)
{
    const ValueTransformer* transformer = ValueTransformer::valueTransformerForName(name);
    return transformer ? transformer->reverseTransformedValue(value) : value;
}

} // namespace

PLImportCSVController::PLImportCSVController(const QString& path, QWidget* parent)
    : QDialog(parent)
    , m_path(path)
{
    setWindowTitle(PLLocalizedString(QStringLiteral("Import Text")));
    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(PLLocalizedFormat(QStringLiteral("Import of “%@”"), QFileInfo(path).fileName()), this);
    layout->addWidget(file);

    auto* form = new QFormLayout;
    m_separatorBox = new QComboBox(this);
    m_separatorBox->setEditable(true);
    m_separatorBox->setObjectName(QStringLiteral("separator"));
    // The items hold the transformed text, so whatever is picked or typed must go through
    // reverse() before it is stored.
    for (const QString& separator : {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t"), QStringLiteral(" "),
                                     QStringLiteral(":"), QStringLiteral("|")})
        m_separatorBox->addItem(forward(SeparatorTransformer, separator).toString());
    form->addRow(PLLocalizedString(QStringLiteral("&Separator:")), m_separatorBox);

    m_encodingBox = new QComboBox(this);
    m_encodingBox->setObjectName(QStringLiteral("encoding"));
    form->addRow(PLLocalizedString(QStringLiteral("&Encoding:")), m_encodingBox);

    auto* rows = new QHBoxLayout;
    m_previewRowsComboBox = new QComboBox(this);
    m_previewRowsComboBox->setEditable(true);
    m_previewRowsComboBox->setObjectName(QStringLiteral("previewRows"));
    for (const char* count : {"10", "25", "50", "100"})
        m_previewRowsComboBox->addItem(QString::fromLatin1(count));
    m_previewRowsComboBox->addItem(PLLocalizedString(QStringLiteral("All")));
    m_previewRowsComboBox->setCurrentIndex(0);
    rows->addWidget(m_previewRowsComboBox);
    m_progressIndicator = new QProgressBar(this);
    // A range of 0 to 0 makes Qt draw a busy indicator; nothing here measures how far the reading
    // has come.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMaximumWidth(120);
    rows->addWidget(m_progressIndicator);
    rows->addStretch();
    auto* rowsLabel = new QLabel(PLLocalizedString(QStringLiteral("&Rows to preview:")), this);
    // QFormLayout sets the buddy itself only when the field is a widget. This field is a layout,
    // so the label's mnemonic needs its target named here.
    rowsLabel->setBuddy(m_previewRowsComboBox);
    form->addRow(rowsLabel, rows);
    layout->addLayout(form);

    m_scrollView = new TSScrollView(this);
    m_scrollView->setMinimumSize(560, 280);
    layout->addWidget(m_scrollView, 1);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    auto* buttons = new QDialogButtonBox(this);
    m_cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancelButton->setText(PLLocalizedString(QStringLiteral("Cancel")));
    m_okButton = buttons->addButton(PLLocalizedString(QStringLiteral("Import")), QDialogButtonBox::AcceptRole);
    m_okButton->setDefault(true);
    layout->addWidget(buttons);

    connect(m_cancelButton, &QPushButton::clicked, this, &PLImportCSVController::cancel);
    connect(m_okButton, &QPushButton::clicked, this, &PLImportCSVController::ok);
    // The preview follows every change of the separator: each typed character, a choice.
    connect(m_separatorBox, &QComboBox::activated, this, &PLImportCSVController::separatorEdited);
    connect(m_separatorBox->lineEdit(), &QLineEdit::editingFinished, this, &PLImportCSVController::separatorEdited);
    connect(m_separatorBox->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // A field emptied on the way to another separator waits for the next character.
        if (!text.isEmpty())
            separatorEdited();
    });
    connect(m_encodingBox, &QComboBox::activated, this, &PLImportCSVController::encodingChosen);
    connect(m_previewRowsComboBox, &QComboBox::activated, this, &PLImportCSVController::changedPreviewRows);
    connect(m_previewRowsComboBox->lineEdit(), &QLineEdit::editingFinished, this, &PLImportCSVController::changedPreviewRows);
    // Return in a typed field applies it and shows the new preview; it does not open yet.
    // The box hands its keys to its field without filters, so both are watched.
    for (QComboBox* box : {m_separatorBox, m_previewRowsComboBox}) {
        // Typed text is a value to apply, not a new entry for the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }

    // Must come last: it fills the controls made above and reads the file for the first preview.
    awakeFromNib();
}

PLImportCSVController::~PLImportCSVController()
{
    // Covers a dialog that goes away without ok(). After cancel() the list of proposals is already
    // empty and this changes nothing.
    if (!m_imported)
        withdrawProposal();
    if (m_view)
        m_view->setDataSource(nullptr);
    setDocument(nullptr);
    if (m_emptyDocument)
        m_emptyDocument->close();
}

bool PLImportCSVController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_separatorBox || watched == m_separatorBox->lineEdit())
                separatorEdited();
            else if (watched == m_previewRowsComboBox || watched == m_previewRowsComboBox->lineEdit())
                changedPreviewRows();
            else
                return QDialog::eventFilter(watched, event);
            // Consuming the key keeps it from the dialog, where it would press the default button
            // and import at once.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PLImportCSVController::awakeFromNib()
{
    // If the registered transformer is of another type or absent, the encoding box stays empty.
    if (const auto* transformer = dynamic_cast<const PLCSVEncodingTransformer*>(ValueTransformer::valueTransformerForName(EncodingTransformer)))
        m_encodingBox->addItems(transformer->values());
    m_progressIndicator->hide();
    m_view = new TSView;
    m_view->setHasRowHeader(false);
    m_view->setMode(0);
    m_view->clearSelection();
    m_scrollView->setDocumentView(m_view);
    // The order matters: the proposal changes the defaults, the controls then show them, and the
    // preview reads its row count from the controls.
    proposeFromFile();
    showSettings();
    reloadPreview();
}

void PLImportCSVController::proposeFromFile()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // At most 64 KiB are examined, which bounds the cost for a large file. The flag tells the
    // proposal functions whether they see the whole file or a sample that may break off in the
    // middle of a line.
    const QByteArray head = file.read(64 * 1024);
    const bool whole = file.atEnd();
    const QString stored = TSCSVSettings::separator();
    // The stored separator is a candidate too, so one outside the three usual ones, such as a bar,
    // can still be found.
    const QString separator = TSCSVProposal::separatorOf(
        head, {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t"), stored}, stored, whole);
    const quint32 encoding = TSCSVProposal::encodingOf(head, whole);
    UserDefaults& defaults = UserDefaults::standard();
    auto propose = [&](const QString& key, const QVariant& value) {
        // The old value has to be noted before it is overwritten. An invalid one means the key is
        // removed again on withdrawal.
        m_proposals.append({key, defaults.value(key), value});
        defaults.setValue(key, value);
    };
    // An empty result proposes nothing, and a separator equal to the stored one leaves nothing to
    // take back later.
    if (!separator.isEmpty() && separator != stored)
        propose(TSUserDefaultsCSVSeparator, separator);
    if (encoding != 0 && encoding != TSCSVSettings::encoding())
        propose(TSUserDefaultsCSVEncoding, qlonglong(encoding));
}

void PLImportCSVController::withdrawProposal()
{
    UserDefaults& defaults = UserDefaults::standard();
    // Only a default still holding the proposed value is put back. If "," was stored and ";"
    // proposed, an untouched ";" returns to ",", while a tab the user chose since then stays.
    for (const Proposal& proposal : std::as_const(m_proposals))
        if (defaults.value(proposal.key) == proposal.proposed) {
            if (proposal.kept.isValid())
                defaults.setValue(proposal.key, proposal.kept);
            else
                defaults.removeValue(proposal.key);
        }
    // Emptied so that the destructor's call after cancel() cannot undo a change made to the
    // defaults in between.
    m_proposals.clear();
}

void PLImportCSVController::setOpenMode(bool openMode)
{
    m_openMode = openMode;
    if (openMode)
        m_okButton->setText(PLLocalizedString(QStringLiteral("Open")));
}

void PLImportCSVController::setDocument(TSDocument* document)
{
    // Without this check, setting the present workbook again would close it while it is still in
    // use.
    if (m_document.get() == document)
        return;
    // The old workbook is held here until the member has its new value, so document() does not
    // return it while it closes.
    Ref<TSDocument> old = std::move(m_document);
    m_document = document;
    if (old)
        old->close();
}

TSSheet* PLImportCSVController::previewSheet() const
{
    return m_view ? dynamic_cast<TSSheet*>(m_view->dataSource()) : nullptr;
}

int PLImportCSVController::previewRowsValue() const
{
    // The leading integer of the text, as a number field reads it; none gives 0.
    const QString text = m_previewRowsComboBox->currentText().trimmed();
    // Takes an optional sign and the digits after it: "25 rows" gives 25.
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    while (end < text.size() && text[end].isDigit())
        ++end;
    bool ok = false;
    const int value = text.left(end).toInt(&ok);
    // A lone sign or a number too large for an int fails to convert and gives 0, just as text
    // without digits does.
    return ok ? value : 0;
}

void PLImportCSVController::showSettings()
{
    // Setting the controls from code emits neither textEdited nor activated, so this starts no new
    // read.
    m_separatorBox->setEditText(forward(SeparatorTransformer, TSCSVSettings::separator()).toString());
    const QString encoding = forward(EncodingTransformer, qlonglong(TSCSVSettings::encoding())).toString();
    // An encoding missing from the list gives index -1, which leaves the box without a choice.
    m_encodingBox->setCurrentIndex(m_encodingBox->findText(encoding));
}

void PLImportCSVController::reloadPreview()
{
    // Both values are noted even if the read then fails, so the same settings are not tried again
    // by changedSeparator() or changedPreviewRows().
    m_separator = TSCSVSettings::separator();
    m_previewRows = previewRowsValue();
    m_progressIndicator->show();
    // The read below blocks the event loop, so the indicator has to be painted at once or it would
    // not appear.
    m_progressIndicator->repaint();
    ++m_previewReads;
    QVariantMap error;
    Ref<TSDocument> read = TSCSVLoader::documentWithPath(m_path, nullptr, m_previewRows, &error);
    m_progressIndicator->hide();

    TSSheet* sheet = read ? read->firstSheet() : nullptr;
    if (sheet) {
        // The limits are one less than the counts, so 5 columns give 4; an empty sheet is held at
        // 0 instead of -1.
        sheet->setMaxColumns(std::max(0, int(sheet->columns().size()) - 1));
        sheet->setMaxRows(std::max(0, int(sheet->rows().size()) - 1));
        m_message->hide();
    } else {
        // Made on the first failure and used again for later ones, so the view has a sheet to show
        // whether or not the file can be read.
        if (!m_emptyDocument) {
            m_emptyDocument = makeRef<TSDocument>();
            auto empty = makeRef<TSSheet>();
            m_emptyDocument->addSheet(empty.get());
        }
        sheet = m_emptyDocument->firstSheet();
        sheet->setMaxColumns(0);
        sheet->setMaxRows(0);
        const QString reason = error.value(QStringLiteral("reason")).toString();
        m_message->setText(reason.isEmpty() ? PLLocalizedString(QStringLiteral("The file could not be read.")) : PLLocalizedString(reason));
        m_message->show();
    }
    m_okButton->setEnabled(bool(read) && read->firstSheet());
    sheet->setShowGrid(true);
    sheet->setShowPageBreaks(false);
    // The view lets go of the old sheet before its workbook closes.
    m_view->setDataSource(sheet);
    // After a failed read this passes null, which just closes the previous workbook.
    setDocument(read.get());
    m_view->layout();
    m_view->setNeedsDisplay();
    m_scrollView->tile();
    m_scrollView->viewport()->update();
}

void PLImportCSVController::separatorEdited()
{
    const QString shown = m_separatorBox->currentText();
    // A field left empty is no separator: the current default is shown again and nothing is
    // stored.
    if (shown.isEmpty()) {
        showSettings();
        return;
    }
    const QString separator = reverse(SeparatorTransformer, shown).toString();
    if (separator != TSCSVSettings::separator())
        UserDefaults::standard().setValue(TSUserDefaultsCSVSeparator, separator);
    changedSeparator();
}

void PLImportCSVController::encodingChosen(int index)
{
    if (index < 0)
        return;
    const QVariant number = reverse(EncodingTransformer, m_encodingBox->itemText(index));
    UserDefaults::standard().setValue(TSUserDefaultsCSVEncoding, number.toLongLong());
    changedSettings();
}

void PLImportCSVController::changedSeparator()
{
    // The default is already written by now, so the comparison is with the last preview. Typing,
    // Return and leaving the field can all report the same text, and the repeats end here.
    if (TSCSVSettings::separator() != m_separator)
        reloadPreview();
}

void PLImportCSVController::changedPreviewRows()
{
    // Compares the numbers, not the text: changing "25" to "25 rows" reads nothing.
    if (previewRowsValue() != m_previewRows)
        reloadPreview();
}

void PLImportCSVController::changedSettings()
{
    reloadPreview();
}

void PLImportCSVController::ok()
{
    // Set before anyone is told, so the destructor leaves the proposed defaults in place.
    m_imported = true;
    if (m_delegate)
        m_delegate->sheetImportCSVControllerDidOk(this);
    else
        accept();
}

void PLImportCSVController::cancel()
{
    // The user's own defaults are back before the delegate hears of the cancellation.
    withdrawProposal();
    if (m_delegate)
        m_delegate->sheetImportCSVControllerDidCancel(this);
    else
        reject();
}
