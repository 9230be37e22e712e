/*
 * Covers CSV import from the stored settings to the finished sheet. Value transformers turn
 * separators, line ends and encoding numbers into the names shown in the dialog and back again.
 * The dialog keeps its choices in the user defaults, so a test sets those before it builds one,
 * and a change in a box makes the dialog read its preview again. When a document is opened, the
 * dialog appears later as a sheet on its window: accepting it reads the whole file with the chosen
 * settings, while cancelling or a failed read closes the document. Tests on that path therefore
 * wait for the dialog and for the outcome.
 */
#include "AppTestSupport.h"

#include "PLApplication.h"
#include "PLCSVEncodingTransformer.h"
#include "PLDocumentTypes.h"
#include "PLImportCSVController.h"
#include "TSCSVSettings.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSTextCodec.h"
#include "TSView.h"
#include "ValueTransformer.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

class CSVImportTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The dialog writes these itself: each test starts from its own and leaves none.
        setDefault(TSUserDefaultsCSVSeparator, QStringLiteral(","));
        setDefault(TSUserDefaultsCSVEncoding, qint64(TSTextCodec::UTF8));
    }

    // Returns an empty path when the file cannot be opened or is written only in part. The QFile
    // closes as the function returns, so the bytes are flushed before a dialog reads them.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Gives null while the document, its window or the sheet is not there yet, and also when the
    // attached sheet is of another kind, so it can be polled in a wait.
    static PLImportCSVController* dialogOf(PLDocument* document)
    {
        return document && document->mainWindow()
                   ? qobject_cast<PLImportCSVController*>(PLApplication::attachedSheet(document->mainWindow()))
                   : nullptr;
    }

    // A missing sheet or cell reads as an empty string, which lets waits call this while the sheet
    // is still being replaced.
    static QString cellText(TSSheet* sheet, int column, int row)
    {
        const TSCell* cell = sheet ? sheet->cellAtColumnIndex(column, row) : nullptr;
        return cell ? cell->stringValue() : QString();
    }

    static void choose(QComboBox* box, const QString& title)
    {
        const int index = box->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        box->setCurrentIndex(index);
        // Qt sends `activated` only for a choice made by the user, not for setCurrentIndex, so it
        // is emitted by hand to reach the handlers that a real choice would reach.
        emit box->activated(index);
    }

    // As the keyboard does: the keys go to the box, which has the focus, not to its field.
    static void type(QComboBox* box, const QString& text)
    {
        // With the old text selected, the first key replaces it; otherwise the new text would be
        // added to what the field already shows.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

QVariant forward(const char* name, const QVariant& value)
{
    return ValueTransformer::valueTransformerForName(QString::fromLatin1(name))->transformedValue(value);
}

QVariant reverse(const char* name, const QVariant& value)
{
    return ValueTransformer::valueTransformerForName(QString::fromLatin1(name))->reverseTransformedValue(value);
}

} // namespace

TEST_F(CSVImportTest, TheThreeTransformersShowTheSettingsByName)
{
    // Each row is checked in both directions: `stored` must turn into `shown`, and `shown` must
    // lead back to `stored`.
    struct Row {
        const char* transformer;
        QVariant stored;
        QVariant shown;
    };
    // Values without a name, such as ";" or the reversed line end "\n\r", pass through unchanged
    // both ways. An invalid variant stays invalid.
    const Row table[] = {
        {"CSVSeparatorTransformer", QStringLiteral("\t"), QStringLiteral("Tab")},
        {"CSVSeparatorTransformer", QStringLiteral(" "), QStringLiteral("Space")},
        {"CSVSeparatorTransformer", QStringLiteral(";"), QStringLiteral(";")},
        {"CSVSeparatorTransformer", QVariant(), QVariant()},
        {"CSVEndOfLineTransformer", QStringLiteral("\n"), QStringLiteral("LF")},
        {"CSVEndOfLineTransformer", QStringLiteral("\r\n"), QStringLiteral("CR LF")},
        {"CSVEndOfLineTransformer", QStringLiteral("\r"), QStringLiteral("CR")},
        {"CSVEndOfLineTransformer", QStringLiteral("\n\r"), QStringLiteral("\n\r")},
        {"CSVEncodingTransformer", qlonglong(12), QStringLiteral("Windows WinLatin1 encoding (1252)")},
        {"CSVEncodingTransformer", qlonglong(30), QStringLiteral("Classic Macintosh Roman encoding")},
        {"CSVEncodingTransformer", qlonglong(65536), QStringLiteral("Installation-specific encoding")},
        {"CSVEncodingTransformer", QVariant(), QVariant()},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(std::string(row.transformer) + " " + row.stored.toString().toStdString());
        const ValueTransformer* transformer = ValueTransformer::valueTransformerForName(QString::fromLatin1(row.transformer));
        ASSERT_NE(transformer, nullptr);
        EXPECT_TRUE(transformer->allowsReverseTransformation());
        EXPECT_EQ(transformer->transformedValueClass(), QMetaType::fromType<QString>());
        EXPECT_EQ(transformer->transformedValue(row.stored), row.shown);
        const QVariant back = transformer->reverseTransformedValue(row.shown);
        // Only rows that hold a number are compared as numbers. The encoding row without a value
        // takes the other branch, so it has to come back invalid and not as 0.
        if (row.stored.typeId() == QMetaType::LongLong)
            EXPECT_EQ(back.toLongLong(), row.stored.toLongLong());
        else
            EXPECT_EQ(back, row.stored);
    }
    // Numbers without a name, and values that are no number, are the installation's own.
    for (const QVariant& odd : {QVariant(qlonglong(99)), QVariant(qlonglong(-1)), QVariant(QStringLiteral("12")), QVariant(2.0e12)})
        EXPECT_EQ(forward("CSVEncodingTransformer", odd), QStringLiteral("Installation-specific encoding"));
    // A double with a whole value is accepted as a number, while the text "12" above is not
    // converted.
    EXPECT_EQ(forward("CSVEncodingTransformer", 12.0), QStringLiteral("Windows WinLatin1 encoding (1252)"));
    // Names that are not in the table, and values that are no name, all lead to 65536. An unknown
    // number therefore does not survive the round trip: 99 is shown as installation-specific and
    // comes back as 65536.
    for (const QVariant& odd : {QVariant(QStringLiteral("UTF-8")), QVariant(qlonglong(4))})
        EXPECT_EQ(reverse("CSVEncodingTransformer", odd).toLongLong(), 65536);

    // The list of names and the table behind it belong to the concrete class, so the transformer
    // found by name is cast to it.
    const auto* encodings = dynamic_cast<const PLCSVEncodingTransformer*>(ValueTransformer::valueTransformerForName(QStringLiteral("CSVEncodingTransformer")));
    ASSERT_NE(encodings, nullptr);
    const QStringList values = encodings->values();
    ASSERT_EQ(values.size(), 17);
    EXPECT_EQ(values.first(), QStringLiteral("7-bit ASCII encoding (0..127)"));
    EXPECT_EQ(values[1], QStringLiteral("7-bit verbose ASCII encoding"));
    EXPECT_EQ(values.last(), QStringLiteral("Windows WinLatin2 encoding (1250)"));
    // The order is that of the character codes, in which capitals precede small letters: "7-bit
    // ASCII" comes before "7-bit verbose".
    EXPECT_TRUE(std::is_sorted(values.cbegin(), values.cend()));
    // Every number of the table is one the reader decodes.
    for (auto it = encodings->mapping().cbegin(); it != encodings->mapping().cend(); ++it)
        EXPECT_TRUE(TSTextCodec(it.key()).isValid()) << it.value().toStdString();
}

TEST_F(CSVImportTest, ThePreviewShowsTheRowsAskedForAndReadsAgainOnlyOnAChange)
{
    QByteArray lines;
    // Each line holds a comma and a semicolon, so the separator decides the split. The first line,
    // "r1,1;-1", gives "r1" and "1;-1" with a comma, "r1,1" and "-1" with a semicolon, and a
    // single field with a tab.
    for (int i = 1; i <= 1000; ++i)
        lines += "r" + QByteArray::number(i) + "," + QByteArray::number(i) + ";" + QByteArray::number(-i) + "\n";
    const QString path = write(QStringLiteral("lines.csv"), lines);
    PLImportCSVController dialog(path);
    ASSERT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("Import"));
    dialog.setOpenMode(true);
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("Open"));
    EXPECT_TRUE(dialog.progressIndicator()->isHidden());
    EXPECT_FALSE(dialog.previewView()->hasRowHeader());

    // Ten rows of a thousand: the sheet ends at them.
    EXPECT_EQ(dialog.previewRows(), 10);
    TSSheet* sheet = dialog.previewSheet();
    ASSERT_NE(sheet, nullptr);
    // maxRows and maxColumns are the last indexes and not counts: ten rows give 9 and two columns
    // give 1.
    EXPECT_EQ(sheet->maxRows(), 9);
    EXPECT_EQ(sheet->maxColumns(), 1);
    EXPECT_EQ(cellText(sheet, 0, 9), QStringLiteral("r10"));
    EXPECT_TRUE(sheet->isShowGrid());
    EXPECT_FALSE(sheet->isShowPageBreaks());
    // Later checks count from here, so they do not depend on how many reads it took to build the
    // dialog.
    const int reads = dialog.previewReads();

    // The separator: the same again reads nothing, another one reads at once.
    type(dialog.separatorComboBox(), QStringLiteral(","));
    EXPECT_EQ(dialog.previewReads(), reads);
    type(dialog.separatorComboBox(), QStringLiteral(";"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(TSUserDefaultsCSVSeparator), QStringLiteral(";"));
    EXPECT_EQ(dialog.separator(), QStringLiteral(";"));
    // The semicolon and the Return after it cost one read together: the second event finds the
    // separator already in use.
    EXPECT_EQ(dialog.previewReads(), reads + 1);
    sheet = dialog.previewSheet();
    EXPECT_EQ(cellText(sheet, 0, 0), QStringLiteral("r1,1"));
    EXPECT_EQ(cellText(sheet, 1, 0), QStringLiteral("-1"));

    // "Tab" is stored as the tab character and shown by its name.
    choose(dialog.separatorComboBox(), QStringLiteral("Tab"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(TSUserDefaultsCSVSeparator), QStringLiteral("\t"));
    // No line contains a tab, so each one becomes a single field and the last column index is 0.
    EXPECT_EQ(dialog.previewSheet()->maxColumns(), 0);

    // The row count: the same reads nothing; "All" (0) reads every row.
    type(dialog.previewRowsComboBox(), QStringLiteral("10"));
    // The two reads are those for the semicolon and for Tab; entering the same row count adds
    // none.
    EXPECT_EQ(dialog.previewReads(), reads + 2);
    choose(dialog.previewRowsComboBox(), QStringLiteral("All"));
    EXPECT_EQ(dialog.previewRows(), 0);
    EXPECT_EQ(dialog.previewSheet()->maxRows(), 999);
    // The number is taken from the text and the word after it is ignored, so this asks for 25 rows
    // and the last index is 24.
    type(dialog.previewRowsComboBox(), QStringLiteral("25 rows"));
    EXPECT_EQ(dialog.previewRows(), 25);
    EXPECT_EQ(dialog.previewSheet()->maxRows(), 24);

    // Another encoding always reads again, and is stored by its number.
    const int before = dialog.previewReads();
    choose(dialog.encodingPopUp(), QStringLiteral("Windows WinLatin1 encoding (1252)"));
    EXPECT_EQ(UserDefaults::standard().integerForKey(TSUserDefaultsCSVEncoding), 12);
    EXPECT_EQ(dialog.previewReads(), before + 1);
    // Called directly with nothing changed, this still reads the file. Skipping an unchanged value
    // is therefore up to the handlers of the boxes, and a caller of this method always pays for a
    // read.
    dialog.changedSettings();
    EXPECT_EQ(dialog.previewReads(), before + 2);
}

TEST_F(CSVImportTest, TheDialogListsTheEncodingsInOrderAndShowsTheStoredOne)
{
    // These replace the comma and UTF-8 from SetUp and must be stored before the dialog is built,
    // since it fills its boxes from them.
    setDefault(TSUserDefaultsCSVEncoding, qint64(TSTextCodec::MacOSRoman));
    setDefault(TSUserDefaultsCSVSeparator, QStringLiteral(" "));
    // The bytes are plain ASCII, which reads the same in Mac Roman, so the file gives no reason to
    // move away from the stored encoding.
    PLImportCSVController dialog(write(QStringLiteral("a.txt"), "a b\n"));
    QComboBox* encodings = dialog.encodingPopUp();
    ASSERT_EQ(encodings->count(), 17);
    EXPECT_EQ(encodings->itemText(0), QStringLiteral("7-bit ASCII encoding (0..127)"));
    EXPECT_EQ(encodings->currentText(), QStringLiteral("Classic Macintosh Roman encoding"));
    EXPECT_EQ(dialog.separatorComboBox()->currentText(), QStringLiteral("Space"));
    EXPECT_EQ(cellText(dialog.previewSheet(), 1, 0), QStringLiteral("b"));
}

TEST_F(CSVImportTest, AnEmptyOrUndecodableFileCanOnlyBeCancelled)
{
    setDefault(TSUserDefaultsCSVEncoding, qint64(TSTextCodec::ASCII));
    // The order matters: both rounds write the same file, and the dialog after the loop needs the
    // undecodable bytes of the second. Those are neither ASCII nor UTF-8, as 0xff never occurs in
    // UTF-8.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("caf\xe9\xff\n")}) {
        PLImportCSVController dialog(write(QStringLiteral("bad.csv"), bytes));
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        // A sheet is there even when nothing could be read, so the preview has something to draw;
        // with both last indexes at 0 it is as small as it gets.
        ASSERT_NE(dialog.previewSheet(), nullptr);
        EXPECT_EQ(dialog.previewSheet()->maxRows(), 0);
        EXPECT_EQ(dialog.previewSheet()->maxColumns(), 0);
        EXPECT_EQ(dialog.document(), nullptr);
        EXPECT_FALSE(dialog.messageLabel()->isHidden());
        EXPECT_FALSE(dialog.messageLabel()->text().isEmpty());
    }
    // Latin-1 bytes read once the encoding says so.
    PLImportCSVController dialog(folder.filePath(QStringLiteral("bad.csv")));
    choose(dialog.encodingPopUp(), QStringLiteral("8-bit ISO Latin 1 encoding"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(dialog.messageLabel()->isHidden());
    // In Latin-1 each byte is the code point of the same number, so 0xe9 becomes U+00E9 and 0xff
    // becomes U+00FF.
    EXPECT_EQ(cellText(dialog.previewSheet(), 0, 0), QStringLiteral("caf\u00e9\u00ff"));
}

TEST_F(CSVImportTest, OpeningAFileRunsTheDialogAndOpenReadsTheWholeFileWithItsChoices)
{
    // The literal is split before the last "e" because a hex escape takes every hex digit that
    // follows, and "\xe9e" would be read as one character. The comma in "3,5" must stay inside its
    // field once the semicolon is chosen.
    const QString path = write(QStringLiteral("Prices.csv"), "Caf\xe9;cr\xe8me br\xfbl\xe9" "e\n2;3,5\n4;x\n");
    PLDocument* document = PLDocumentRegistry::shared().openDocumentWithContentsOfURL(path, true, nullptr);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->fileType(), PLDocumentTypes::CSV);
    // The document is returned before the import is settled. This flag stays set until the
    // dialog's choices have been carried out.
    EXPECT_TRUE(document->isOpeningCSV());
    PLImportCSVController* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = dialogOf(document)) != nullptr; }));
    EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("Open"));
    // The window holds the throw-away workbook meanwhile; the file's bytes are no UTF-8.
    EXPECT_TRUE(cellText(document->currentSheet(), 0, 0).isEmpty());
    EXPECT_FALSE(dialog->okButton()->isEnabled());

    choose(dialog->encodingPopUp(), QStringLiteral("Windows WinLatin1 encoding (1252)"));
    type(dialog->separatorComboBox(), QStringLiteral(";"));
    // Return in the field shows the new preview; it does not open the file yet.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogOf(document), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(document->isOpeningCSV());
    ASSERT_TRUE(dialog->okButton()->isEnabled());
    EXPECT_EQ(cellText(dialog->previewSheet(), 1, 0), QStringLiteral("cr\u00e8me br\u00fbl\u00e9e"));
    dialog->okButton()->click();

    // The click only starts the reading of the whole file, so the first cell is awaited before
    // anything else about the sheet is checked.
    ASSERT_TRUE(waitFor([&] { return cellText(document->currentSheet(), 0, 0) == QStringLiteral("Caf\u00e9"); }));
    EXPECT_EQ(dialogOf(document), nullptr);
    EXPECT_FALSE(document->isOpeningCSV());
    TSSheet* sheet = document->currentSheet();
    EXPECT_EQ(cellText(sheet, 1, 0), QStringLiteral("cr\u00e8me br\u00fbl\u00e9e"));
    EXPECT_EQ(cellText(sheet, 1, 2), QStringLiteral("x"));
    // The sheet has the room of a new sheet beyond its three records and two fields.
    EXPECT_EQ(sheet->maxRows(), 2 + 256);
    EXPECT_EQ(sheet->maxColumns(), 1 + 26);
    EXPECT_EQ(document->document()->documentPath(), path);
    // Filling the sheet from the file must not count as an edit, or closing an untouched import
    // would ask about saving.
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(PLDocumentRegistry::shared().documents().contains(document));
}

TEST_F(CSVImportTest, CancelLeavesNoDocument)
{
    const QString path = write(QStringLiteral("Notes.txt"), "one\ntwo\n");
    // A closed document may be deleted while the test still waits. QPointer turns null then, so
    // the waits accept either a null pointer or a closed document.
    QPointer<PLDocument> document = PLDocumentRegistry::shared().openDocumentWithContentsOfURL(path, true, nullptr);
    ASSERT_TRUE(document);
    PLImportCSVController* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = dialogOf(document)) != nullptr; }));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !document || document->isClosed(); }));
    EXPECT_TRUE(PLDocumentRegistry::shared().documents().isEmpty());
    // Opening it again asks again.
    document = PLDocumentRegistry::shared().openDocumentWithContentsOfURL(path, true, nullptr);
    // The dialog is looked up afresh, because the earlier pointer belongs to the document that was
    // closed. Escape ended the first attempt and the button ends this one, so both ways out are
    // covered.
    ASSERT_TRUE(waitFor([&] { return (dialog = dialogOf(document)) != nullptr; }));
    dialog->cancelButton()->click();
    ASSERT_TRUE(waitFor([&] { return !document || document->isClosed(); }));
    EXPECT_TRUE(PLDocumentRegistry::shared().documents().isEmpty());
}

TEST_F(CSVImportTest, AFileThatFailsPastThePreviewSaysSoAndCloses)
{
    // The preview's ten rows decode; bytes further on hold neither the chosen encoding nor
    // UTF-8.
    setDefault(TSUserDefaultsCSVEncoding, qint64(TSTextCodec::ASCII));
    QByteArray bytes;
    for (int i = 0; i < 50; ++i)
        bytes += "line " + QByteArray::number(i) + "\n";
    // The filler of 262144 bytes puts the bad bytes far beyond the rows the preview shows, so the
    // fault comes to light only when the whole file is read.
    bytes += QByteArray(1 << 18, 'x') + "\n\xff\xfe\n";
    const QString path = write(QStringLiteral("Broken.csv"), bytes);
    QPointer<PLDocument> document = PLDocumentRegistry::shared().openDocumentWithContentsOfURL(path, true, nullptr);
    PLImportCSVController* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = dialogOf(document)) != nullptr; }));
    // The button is enabled because the preview met only ASCII, so an enabled button does not
    // promise that the rest of the file decodes.
    ASSERT_TRUE(dialog->okButton()->isEnabled());
    dialog->okButton()->click();
    ASSERT_TRUE(waitFor([&] { return !document || document->isClosed(); }));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), QStringLiteral("The document “Broken.csv” could not be opened."));
    EXPECT_TRUE(PLDocumentRegistry::shared().documents().isEmpty());
}

// The dialog proposes what the file shows, keeps the stored preference where the file does
// not decide, puts the preference back when nothing is imported, and previews every change.
TEST_F(CSVImportTest, TheDialogProposesTheFilesSeparatorAndEncodingAndPreviewsEachKey)
{
    const struct {
        const char* bytes;
        const char* separator;   // shown
        quint32 encoding;        // shown
        int columns;             // of the preview's first row
    } cases[] = {
        {"Name,Caf\xc3\xa9,Price\n1,2,3\n", ",", TSTextCodec::UTF8, 3},
        {"Name\tPrice\n1\t2\n", "\t", TSTextCodec::ASCII, 2},
        {"one column\nonly\n", ";", TSTextCodec::ASCII, 1},
        {"a,b\n1,2,3\n", ";", TSTextCodec::ASCII, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        setDefault(TSUserDefaultsCSVSeparator, QStringLiteral(";"));
        setDefault(TSUserDefaultsCSVEncoding, qint64(TSTextCodec::ASCII));
        {
            PLImportCSVController dialog(write(QStringLiteral("proposed.csv"), c.bytes));
            // The box shows names such as "Tab", so its text is turned back into the character
            // before comparing.
            EXPECT_EQ(reverse("CSVSeparatorTransformer", dialog.separatorComboBox()->currentText()).toString(),
                      QString::fromLatin1(c.separator));
            EXPECT_EQ(reverse("CSVEncodingTransformer", dialog.encodingPopUp()->currentText()).toLongLong(), qint64(c.encoding));
            TSSheet* preview = dialog.previewSheet();
            ASSERT_TRUE(preview);
            int columns = 0;
            // Counts the filled cells from the left up to the first empty one, which works because
            // no first row in the table has an empty field.
            while (!cellText(preview, columns, 0).isEmpty())
                ++columns;
            EXPECT_EQ(columns, c.columns);
            // The dialog is cancelled inside its own block, so it is gone by the time the stored
            // settings are read back.
            dialog.cancel();
        }
        // Cancelled: the preference is as it was.
        EXPECT_EQ(UserDefaults::standard().stringForKey(TSUserDefaultsCSVSeparator), QStringLiteral(";"));
        EXPECT_EQ(UserDefaults::standard().integerForKey(TSUserDefaultsCSVEncoding), qint64(TSTextCodec::ASCII));
    }

    // One typed character refreshes the preview, before the field loses the focus.
    setDefault(TSUserDefaultsCSVSeparator, QStringLiteral(","));
    PLImportCSVController dialog(write(QStringLiteral("semi.csv"), "a;b;c\n1;2;3\nx\n"));
    // The last line, "x", has one field where the others have three, so the semicolon is not
    // proposed. The stored comma then leaves each line whole and the second column empty.
    EXPECT_EQ(cellText(dialog.previewSheet(), 1, 0), QString());
    QComboBox* box = dialog.separatorComboBox();
    box->lineEdit()->selectAll();
    // The key is sent without the Return that `type` would add, so the preview has to follow the
    // edit itself.
    QTest::keyClicks(box, QStringLiteral(";"));
    EXPECT_EQ(cellText(dialog.previewSheet(), 1, 0), QStringLiteral("b"));
    EXPECT_EQ(cellText(dialog.previewSheet(), 2, 1), QStringLiteral("3"));
}
