/*
 * Tests reading CSV into workbooks, writing sheets as CSV, and both in turn, with Python's csv
 * module as a second opinion. Separator, line end, closing line end and encoding come from
 * process-wide user defaults, so a guard object sets them for a scope and restores them
 * afterwards. For import, bytes or a file become a workbook whose cells are read back as texts;
 * for export, a sheet filled from a table of strings is turned into bytes. The holders of the
 * documents close them when they go out of scope.
 */
#include "Exception.h"
#include "TSCSVExporter.h"
#include "TSCSVLoader.h"
#include "TSCSVSettings.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSExprString.h"
#include "TSLoaderProtocol.h"
#include "TSParser.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSScientificFormatter.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSTextCodec.h"
#include "TSTextFormatter.h"
#include "UserDefaults.h"

#include "../../model/tests/FixedTextMeasurer.h"
#include "EncodingSamples.h"
#include "PeerTools.h"
#include "QtTestPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>

namespace {

// Sets the CSV defaults for one test and puts the old values back.
class CSVDefaults {
public:
    CSVDefaults(const QString& separator, const QString& endOfLine = "\r\n", bool lastLine = false, quint32 encoding = 4)
    {
        // The old values are saved before set() overwrites them. A key without a value is saved as
        // an invalid variant, which is how the destructor recognises it.
        for (const QString& key : keys())
            m_old.insert(key, UserDefaults::standard().value(key));
        set(separator, endOfLine, lastLine, encoding);
    }
    ~CSVDefaults()
    {
        // A key that had no value before is removed instead of being set to something, so that
        // code asking for it finds it missing again.
        for (const QString& key : keys()) {
            if (m_old.value(key).isValid())
                UserDefaults::standard().setValue(key, m_old.value(key));
            else
                UserDefaults::standard().removeValue(key);
        }
    }
    // Static, so that a test can change the values halfway while the guard it made first still
    // holds the old ones. All four are written each time, so none is left over from an earlier
    // call.
    static void set(const QString& separator, const QString& endOfLine, bool lastLine, quint32 encoding)
    {
        UserDefaults::standard().setValue(TSUserDefaultsCSVSeparator, separator);
        UserDefaults::standard().setValue(TSUserDefaultsCSVEndOfLine, endOfLine);
        UserDefaults::standard().setValue(TSUserDefaultsCSVEOFLastLine, lastLine);
        UserDefaults::standard().setValue(TSUserDefaultsCSVEncoding, qint64(encoding));
    }

private:
    // Whatever set() writes has to be listed here, or the value would outlast the test and reach
    // the next one.
    static QStringList keys()
    {
        return {TSUserDefaultsCSVSeparator, TSUserDefaultsCSVEndOfLine, TSUserDefaultsCSVEOFLastLine,
                TSUserDefaultsCSVEncoding};
    }
    QVariantMap m_old;
};

// A loaded workbook, closed at the end of its scope.
struct Workbook {
    Ref<TSDocument> document;
    // Keep one holder for a document: a copy of this struct would close it while the other still
    // uses it. The returns in load() build the caller's object in place, so no copy arises there.
    ~Workbook()
    {
        if (document)
            document->close();
    }
    // A failed load leaves the reference null, so tests check this before they use the arrow,
    // which does not check.
    explicit operator bool() const { return bool(document); }
    TSDocument* operator->() const { return document.get(); }
};

// The last two parameters are in the opposite order to documentWithData(), so that a preview can
// be asked for without naming a delegate.
Workbook load(const QByteArray& data, int previewRows = -1, TSLoaderProtocol* delegate = nullptr)
{
    auto loader = makeRef<TSCSVLoader>();
    return {loader->documentWithData(data, delegate, previewRows)};
}

QString text(TSSheet* sheet, int column, int row)
{
    return sheet->cellStringValueAtColumnIndex(column, row);
}

// A sheet of string cells in the general format, row by row.
struct TextSheet {
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));

    // Rows may differ in length, and an empty text makes no cell. The texts go in as finished
    // string expressions; tests that need typed input, such as =1+2, call setCellContent()
    // instead.
    explicit TextSheet(const QList<QStringList>& rows)
    {
        document->addSheet(sheet.get());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    sheet->setCellExpression(TSExprString::stringWithString(rows[r][c]).get(), c, r, false);
    }
    ~TextSheet() { document->close(); }
};

// The used range holds the last indices, not counts, hence the <= in the loops. A sheet without
// cells gives -1 for both and so an empty list. The result is rectangular: a place without a cell
// comes out as an empty text.
QList<QStringList> cellTexts(TSSheet* sheet)
{
    QList<QStringList> rows;
    const _TSPoint used = sheet->usedColumnsRows();
    for (int r = 0; r <= used.row; ++r) {
        QStringList line;
        for (int c = 0; c <= used.column; ++c)
            line.append(text(sheet, c, r));
        rows.append(line);
    }
    return rows;
}

struct ProgressRecorder : TSLoaderProtocol {
    QList<float> values;
    void setProgress(float progress) override { values.append(progress); }
};

} // namespace

// --- Import

TEST(TSCSVLoader, LeadingZerosStayTextAndValuesKeepTheirForm)
{
    CSVDefaults defaults(",");
    Workbook document = load("007,0,7,0.5\n12:30,50%,1E5,=1+2\n");
    ASSERT_TRUE(document);
    TSSheet* sheet = document->firstSheet();
    // A zero with more digits behind it makes a text, since 007 as a number would come back as 7.
    // The plain 0 and the 0.5 beside it are still numbers.
    TSCell* zeros = sheet->cellAtColumnIndex(0, 0);
    ASSERT_TRUE(zeros);
    EXPECT_TRUE(zeros->isString());
    EXPECT_EQ(zeros->stringValue(), "007");
    EXPECT_TRUE(dynamic_cast<TSTextFormatter*>(zeros->style()->format()));
    for (int c : {1, 2, 3})
        EXPECT_TRUE(sheet->cellIsNumberAtColumnIndex(c, 0)) << c;
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(3, 0), 0.5);

    TSCell* time = sheet->cellAtColumnIndex(0, 1);
    ASSERT_TRUE(time);
    auto* timeFormat = dynamic_cast<TSDateFormatter*>(time->style()->format());
    ASSERT_TRUE(timeFormat);
    EXPECT_TRUE(timeFormat->isEqual(TSDateFormatter::formatterWithDateStyle(0, 2).get()));
    EXPECT_TRUE(dynamic_cast<TSPercentFormatter*>(sheet->cellAtColumnIndex(1, 1)->style()->format()));
    EXPECT_TRUE(dynamic_cast<TSScientificFormatter*>(sheet->cellAtColumnIndex(2, 1)->style()->format()));
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(3, 1), 3.0);
    // The sheet ends at the data, and later typing takes long numbers.
    EXPECT_EQ(sheet->maxColumns(), 3);
    // Both limits are indices of the last column and row: four columns give 3 and two rows give 1.
    EXPECT_EQ(sheet->maxRows(), 1);
    EXPECT_EQ(document->parser()->maxSignificantDigitsForNumbers(), -1);
}

// Fields of one line in the default font leave their rows at the default height, and a load
// keeps no text layout for them.
TEST(TSCSVLoader, OneLineFieldsAreNotLaidOut)
{
    CSVDefaults defaults(",");
    Workbook document = load("short,12,\"two\nlines\"\n" + QByteArray(2000, 'w') + ",-0.5,12/31/2007\n");
    ASSERT_TRUE(document);
    TSSheet* sheet = document->firstSheet();
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(sheet->rowHeightAtIndex(r), sheet->defaultRow()->height()) << r;
        for (int c = 0; c < 3; ++c) {
            TSCell* cell = sheet->cellAtColumnIndex(c, r);
            ASSERT_TRUE(cell);
            // Neither kind of layout may remain on a cell, whether it holds the text of 2000
            // letters, a negative number or a date.
            EXPECT_FALSE(cell->isStringLayoutValid() || cell->hasAttributedString()) << c << " " << r;
        }
    }
}

// A load keeps the plain values read before any formula as the parts their rows hold and
// fits each row once when it ends: every row comes out as high as typing its fields one by
// one makes it, and formulas read later see the values around them.
TEST(TSCSVLoader, RowsComeOutAsHighAsTypedFields)
{
    CSVDefaults defaults(",");
    // Nothing refers to the measurer again, but it has to live to the end of the test so that the
    // loaded and the typed sheet are measured alike.
    FixedTextMeasurer measurer(6.0, 30.0f);
    // The first formula stands in the third row, so the first two rows are read before any formula
    // and the last one after. =A1+B3 also needs the field to its right, which is read later: 1 + 3
    // gives the 4 checked below.
    const QList<QStringList> fields{
        {"1", "alpha", "tab\there", "12%"},
        {"two\nlines", "2.5", "", "x"},
        {"=A1+B3", "3", "=A2&\"!\"", "4"},
        {"", "", "a\tb\tc\nd", "5"},
    };
    QByteArray data;
    for (const QStringList& row : fields) {
        // Fields with a line break or a quote are quoted and their quotes doubled, so =A2&"!" is
        // written as "=A2&""!""". A field with a comma would need this too, but the table has
        // none.
        QStringList quoted;
        for (const QString& field : row)
            quoted << (field.contains(u'\n') || field.contains(u'"') ? u'"' + QString(field).replace(u'"', "\"\"") + u'"' : field);
        data += quoted.join(u',').toUtf8() + "\n";
    }
    Workbook loaded = load(data);
    ASSERT_TRUE(loaded);
    TSSheet* sheet = loaded->firstSheet();

    // Before the first formula the plain values were never made: the numbers and one-line
    // texts still stand as parts; the percentage is a cell of its own.
    const auto kept = [&](int column, int row) {
        // The row's entries are looked up directly by the column's id. A place without an entry
        // gives null and counts as not kept, so a lost field fails the checks below as well.
        const TSRowCells::Entry* entry = sheet->rowAtIndex(row)->cells().find(sheet->columnAtIndex(column)->hashId());
        return entry && !entry->isMade();
    };
    // This field is still a part although the formula =A1+B3 names it.
    EXPECT_TRUE(kept(0, 0));
    EXPECT_TRUE(kept(1, 0));
    EXPECT_FALSE(kept(3, 0));
    EXPECT_TRUE(kept(1, 1));

    // The reference sheet starts empty and gets the same fields one at a time, empty ones left
    // out.
    TextSheet typed(QList<QStringList>{});
    for (int r = 0; r < fields.size(); ++r)
        for (int c = 0; c < fields[r].size(); ++c)
            if (!fields[r][c].isEmpty())
                typed.sheet->setCellContent(fields[r][c], c, r);
    for (int r = 0; r < fields.size(); ++r)
        EXPECT_EQ(sheet->rowHeightAtIndex(r), typed.sheet->rowHeightAtIndex(r)) << r;
    // Guards the loop above, which would also pass if both sheets left all rows at one height. The
    // last row has a text with a line break and the first has none.
    EXPECT_GT(sheet->rowHeightAtIndex(3), sheet->rowHeightAtIndex(0));
    EXPECT_EQ(text(sheet, 0, 2), "4");
    EXPECT_EQ(text(sheet, 2, 2), "two\nlines!");
    EXPECT_EQ(text(sheet, 3, 0), "12.00%");
}

// A short text met again shares the first one's copy; the cells read as they were written,
// and editing one leaves the others alone.
TEST(TSCSVLoader, RepeatedShortTextsShareOneCopy)
{
    CSVDefaults defaults(",");
    const QByteArray long1(40, 'l');
    Workbook document = load("red,1,'red\nred,-2," + long1 + "\nblue,red," + long1 + "\n");
    ASSERT_TRUE(document);
    TSSheet* sheet = document->firstSheet();
    // The apostrophe belongs to the text, so 'red is a different text from red and reads back with
    // it.
    EXPECT_EQ(cellTexts(sheet), (QList<QStringList>{{"red", "1", "'red"}, {"red", "-2", QString(long1)}, {"blue", "red", QString(long1)}}));
    // Strings that share their characters give the same address, so equal addresses prove one copy
    // where equal texts would not. The addresses are compared and never read through.
    const auto data = [&](int c, int r) { return sheet->cellAtColumnIndex(c, r)->object().stringValue().constData(); };
    EXPECT_EQ(data(0, 0), data(0, 1));
    EXPECT_EQ(data(0, 0), data(1, 2));
    EXPECT_NE(data(2, 1), data(2, 2)) << "long texts are not looked up";
    // Writing to one of the sharing cells must give it a text of its own, so the two other reds
    // are read again afterwards.
    sheet->setCellContent(QStringLiteral("green"), 0, 1);
    EXPECT_EQ(cellTexts(sheet)[0][0], "red");
    EXPECT_EQ(cellTexts(sheet)[2][1], "red");
}

TEST(TSCSVLoader, FormulaFieldsWithProtectedSeparators)
{
    CSVDefaults defaults(";");
    // In the first line the semicolon inside the parentheses belongs to the formula and the one
    // after them splits, which leaves 5 in the second column. The last line has no line end.
    Workbook document = load("=SUM(1;2);5\n=(1+2)*3;=1+(2\n4");
    ASSERT_TRUE(document);
    TSSheet* sheet = document->firstSheet();
    EXPECT_TRUE(sheet->cellContentAtColumnIndex(0, 0).startsWith("=SUM("));
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 5.0);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(0, 1), 9.0);
    // An unbalanced parenthesis ends with its line, so the next line still reads.
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(0, 2), 4.0);
    // Column 1 and row 2 are the last used ones: three lines give three rows, and the missing
    // final line end adds none.
    EXPECT_EQ(sheet->usedColumnsRows(), (_TSPoint{1, 2}));
}

TEST(TSCSVLoader, RefusedFieldsStayTextAndApostrophesStay)
{
    CSVDefaults defaults(",");
    // A content parser that refuses one input, as recalculation refuses a cycle.
    TSSheet::ContentParser installed = TSSheet::setContentParser([](const QString& t, TSSheet*) -> Ref<TSExpression> {
        // The exception carries no result, so the loader has to fall back to the field's own text
        // and go on with the next field.
        if (t == "=cycle")
            throw Exception(QStringLiteral("CircularReference"), t);
        return TSExprString::stringWithString(t);
    });
    // The old parser is put back right after this load and before the first assertion, because a
    // failing ASSERT leaves the test at once and the test parser would stay in place for the tests
    // that follow.
    Workbook document = load("=cycle,after\n'quoted',x\n");
    // Back to the parser that the engine installs.
    TSSheet::setContentParser(std::move(installed));
    ASSERT_TRUE(document);
    TSSheet* sheet = document->firstSheet();
    EXPECT_EQ(text(sheet, 0, 0), "=cycle");
    EXPECT_EQ(text(sheet, 1, 0), "after");
    // Without the test parser the workbook's parser reads the apostrophe as part of the text.
    Workbook quoted = load("'single',x\n");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(text(quoted->firstSheet(), 0, 0), "'single'");
}

TEST(TSCSVLoader, CharactersAndLineEndsSplitBetweenReadsStayWhole)
{
    CSVDefaults defaults(",");
    // Files are read a mebibyte at a time: here a two-byte letter and then a "\r\n" straddle
    // the boundary.
    const qsizetype step = 1 << 20;
    // The first byte of the letter is the last one of the first read, and its second byte opens
    // the next read. Decoding each read by itself would spoil the letter.
    Workbook letter = load(QByteArray(step - 1, 'x') + "\xc3\xa9,y\n");
    ASSERT_TRUE(letter);
    EXPECT_EQ(text(letter->firstSheet(), 0, 0), QString(step - 1, u'x') + u'\u00e9');
    EXPECT_EQ(text(letter->firstSheet(), 1, 0), "y");
    Workbook lineEnd = load(QByteArray(step - 1, 'x') + "\r\nz");
    ASSERT_TRUE(lineEnd);
    // Taken as two line ends, the split pair would leave an empty row in between and put z in row
    // 2.
    EXPECT_EQ(text(lineEnd->firstSheet(), 0, 1), "z");
    EXPECT_EQ(lineEnd->firstSheet()->usedColumnsRows(), (_TSPoint{0, 1}));
}

TEST(TSCSVLoader, EmptyUnreadableAndUndecodableInput)
{
    CSVDefaults defaults(",", "\r\n", false, TSTextCodec::ASCII);
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.csv");
    // Opening the file for writing is enough to create it. The temporary object closes it at the
    // end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    // The result is wrapped in a Workbook so that a document returned against expectation is
    // closed as well.
    EXPECT_FALSE(Workbook{TSCSVLoader::documentWithPath(empty, nullptr, -1)});
    EXPECT_FALSE(Workbook{TSCSVLoader::documentWithPath(dir.filePath("missing.csv"), nullptr, -1)});
    // Neither 7-bit ASCII nor UTF-8 decodes a Latin-1 accented letter: no document.
    EXPECT_FALSE(load("caf\xe9\n"));
    // The same word without the accent loads under the same setting, so the failure above comes
    // from the one byte.
    EXPECT_TRUE(load("cafe\n"));
    // A text without any cell keeps the new sheet's limits.
    Workbook blank = load("\n\n,,\n");
    ASSERT_TRUE(blank);
    // Empty lines and bare separators make no cells, so the used range stays at -1 for both.
    // Cutting the sheet to that range would leave it without rows, which the next check rules out.
    EXPECT_EQ(blank->firstSheet()->usedColumnsRows(), (_TSPoint{-1, -1}));
    EXPECT_GE(blank->firstSheet()->maxRows(), 0);
}

TEST(TSCSVLoader, PreviewProgressAndDispatch)
{
    CSVDefaults defaults(",");
    QByteArray data;
    for (int i = 0; i < 100; ++i)
        data += QByteArray::number(i) + ",x\n";
    Workbook preview = load(data, 5);
    ASSERT_TRUE(preview);
    // Five rows of two fields: the last used column is 1 and the last row is 4.
    EXPECT_EQ(preview->firstSheet()->usedColumnsRows(), (_TSPoint{1, 4}));

    ProgressRecorder progress;
    ASSERT_TRUE(load(data, -1, &progress));
    // Checked with ASSERT because last() must not be called on an empty list. The order check
    // below lets a value repeat but not fall.
    ASSERT_FALSE(progress.values.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.values.cbegin(), progress.values.cend()));
    EXPECT_FLOAT_EQ(progress.values.last(), 1.0f);

    QTemporaryDir dir;
    const QString path = dir.filePath("Data.CSV");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Closing writes out what the file object still buffers, before the loader opens the same path
    // on its own.
    file.close();
    QVariantMap error;
    // No type is named here, and the extension is in capitals.
    Workbook opened{TSDocument::documentAtPath(path, {}, &error)};
    ASSERT_TRUE(opened) << error.value("reason").toString().toStdString();
    EXPECT_EQ(opened->documentPath(), path);
    EXPECT_EQ(opened->firstSheet()->usedColumnsRows(), (_TSPoint{1, 99}));
    EXPECT_FALSE(TSDocument::documentAtPath(dir.filePath("none.txt"), "PLDocumentTypeCSV", &error));
}

TEST(TSCSVLoader, FilesMadeByIconvInLegacyEncodingsGiveTheirSourceText)
{
    const QString folder = QStringLiteral(PLENAR_SOURCE_DIR "/engine/formats/tests/data/csv/");
    const QList<QPair<QString, quint32>> fixtures = {
        {"cp1251", TSTextCodec::WindowsCP1251}, {"shift_jis", TSTextCodec::ShiftJIS}, {"euc-jp", TSTextCodec::JapaneseEUC},
        {"macroman", TSTextCodec::MacOSRoman},  {"latin2", TSTextCodec::ISOLatin2},
    };
    for (const auto& [name, encoding] : fixtures) {
        SCOPED_TRACE(name.toStdString());
        QFile source(folder + name + ".utf8.txt");
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // The expected rows are split at each line feed and comma without regard to quotes, so the
        // source texts must not contain quoted fields. The count of three catches a source that
        // was cut short or has gained lines.
        QList<QStringList> expected;
        for (const QString& line : QString::fromUtf8(source.readAll()).split(u'\n', Qt::SkipEmptyParts))
            expected.append(line.split(u','));
        ASSERT_EQ(expected.size(), 3);

        // The guard lives for one pass of the loop, so the next fixture starts from the old
        // defaults before it sets its own encoding.
        CSVDefaults defaults(",", "\r\n", false, encoding);
        Workbook read{TSCSVLoader::documentWithPath(folder + name + ".csv", nullptr, -1)};
        ASSERT_TRUE(read);
        EXPECT_EQ(cellTexts(read->firstSheet()), expected);
        // The preview of one row decodes the same characters.
        Workbook preview{TSCSVLoader::documentWithPath(folder + name + ".csv", nullptr, 1)};
        ASSERT_TRUE(preview);
        EXPECT_EQ(cellTexts(preview->firstSheet()), expected.mid(0, 1));
    }
}

TEST(TSCSVLoader, APreviewReadsOnlyTheRowsItShows)
{
    // A thousand lines of Latin-1, then bytes that are neither Latin-1 text in ASCII's sense
    // nor UTF-8: a reader of the whole file fails on them.
    CSVDefaults defaults(";", "\r\n", false, TSTextCodec::ASCII);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 1000; ++i)
        file.write("row " + QByteArray::number(i) + ";" + QByteArray::number(i * 2) + "\n");
    // Several of the preview's read steps further on.
    file.write(QByteArray(1 << 18, 'x') + "\n\xff\xfe\xfd;\xff\n");
    file.close();

    Workbook preview{TSCSVLoader::documentWithPath(path, nullptr, 10)};
    ASSERT_TRUE(preview);
    TSSheet* sheet = preview->firstSheet();
    // Ten rows end at index 9, and the limits of the sheet follow the preview and not the thousand
    // lines of the file. The tenth line is "row 10;20".
    EXPECT_EQ(sheet->usedColumnsRows(), (_TSPoint{1, 9}));
    EXPECT_EQ(sheet->maxRows(), 9);
    EXPECT_EQ(sheet->maxColumns(), 1);
    EXPECT_EQ(text(sheet, 0, 9), "row 10");
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 9)->doubleValue(), 20.0);

    QVariantMap error;
    // The same file read as a whole gets to the bytes that do not decode, and this gives no
    // document and a reason.
    EXPECT_FALSE(Workbook{TSCSVLoader::documentWithPath(path, nullptr, -1, &error)});
    EXPECT_FALSE(error.value("reason").toString().isEmpty());

    // A quoted field that runs past the lines the preview looked at into such bytes fails
    // the preview with the same reason, not silently.
    QFile quoted(dir.filePath("quoted.csv"));
    ASSERT_TRUE(quoted.open(QIODevice::WriteOnly));
    // The preview asks for one row, but that row ends only after the closing quote, behind 131072
    // line breaks. So the reader has to go on past its first step and meets the byte that does not
    // decode.
    quoted.write("a;\"" + QByteArray(1 << 17, '\n') + "\xff\"\n");
    quoted.close();
    // Cleared so that a reason found afterwards can only come from this load and not from the one
    // before.
    error.clear();
    EXPECT_FALSE(Workbook{TSCSVLoader::documentWithPath(quoted.fileName(), nullptr, 1, &error)});
    EXPECT_FALSE(error.value("reason").toString().isEmpty());
}

// --- Export

TEST(TSCSVExporter, QuotingHiddenRowsAndColumnsAndLineEnds)
{
    CSVDefaults defaults(";");
    // With a semicolon as separator 1,5 needs no quotes, while the text with a semicolon and
    // quotes gets them. A backslash also calls for quotes, because the reader drops it before a
    // quote or an apostrophe in an unquoted field.
    TextSheet t({{"a", "1,5", "say \"x\"; y"}, {"hidden", "row", "!"}, {"b", "it\\'s", ""}});
    t.sheet->setCellContent("=1+2", 2, 2);
    EXPECT_EQ(TSCSVExporter(t.sheet.get(), nullptr).exportedData(),
              "a;1,5;\"say \"\"x\"\"; y\"\r\nhidden;row;!\r\nb;\"it\\'s\";3");

    // A hidden row and a hidden column are left out with their separators and line ends. The
    // separator is now a comma, so 1,5 needs quotes this time, and the last line gets its line
    // end.
    t.sheet->createRowAtIndex(1)->setHidden(true);
    t.sheet->createColumnAtIndex(0)->setHidden(true);
    CSVDefaults::set(",", "\n", true, TSTextCodec::UTF8);
    EXPECT_EQ(TSCSVExporter(t.sheet.get(), nullptr).exportedData(), "\"1,5\",\"say \"\"x\"\"; y\"\n\"it\\'s\",3\n");
}

TEST(TSCSVExporter, EmptySheetTextFormatAndLossyEncoding)
{
    CSVDefaults defaults(",", "\r\n", false, TSTextCodec::ASCII);
    TextSheet empty(QList<QStringList>{});
    EXPECT_EQ(TSCSVExporter(empty.sheet.get(), nullptr).exportedData(), "");
    CSVDefaults::set(",", "\r\n", true, TSTextCodec::ASCII);
    // The closing line end is written even when there are no rows, so an empty sheet gives just
    // that.
    EXPECT_EQ(TSCSVExporter(empty.sheet.get(), nullptr).exportedData(), "\r\n");

    // A text-format cell is always quoted, its quotes doubled, and reads back as text.
    CSVDefaults::set(",", "\r\n", false, TSTextCodec::ASCII);
    TextSheet t(QList<QStringList>{{"", u"caf\u00e9"_qs}});
    Ref<TSStyle> textStyle = t.sheet->defaultStyle()->convertStyleToFormat(TSTextFormatter::formatter());
    // The text style goes on the cells before their contents are typed, so the contents arrive in
    // cells that already have the text format. Column 0 needs its cell made here, since its empty
    // text made none.
    for (int c : {0, 2}) {
        TSCell* cell = t.sheet->createCellAtColumnIndex(c, 0);
        cell->setStyle(textStyle.get());
    }
    t.sheet->setCellContent("007", 0, 0);
    t.sheet->setCellContent("5\" tall", 2, 0);
    const QByteArray data = TSCSVExporter(t.sheet.get(), nullptr).exportedData();
    // The accented letter has no place in ASCII and becomes a question mark. It stays unquoted,
    // because its cell is not in the text format.
    EXPECT_EQ(data, "\"007\",caf?,\"5\"\" tall\"");
    Workbook back = load(data);
    ASSERT_TRUE(back);
    TSCell* zeros = back->firstSheet()->cellAtColumnIndex(0, 0);
    ASSERT_TRUE(zeros);
    EXPECT_TRUE(zeros->isString());
    EXPECT_EQ(zeros->stringValue(), "007");
    EXPECT_EQ(text(back->firstSheet(), 2, 0), "5\" tall");
}

TEST(TSCSVExporter, SaysBeforeWritingWhichCharactersAnEncodingWouldLose)
{
    CSVDefaults defaults(",", "\r\n", false, TSTextCodec::ASCII);
    TextSheet t(QList<QStringList>{{u"Gr\u00fc\u00dfe \u20ac caf\u00e9"_qs, "plain"}, {u"\u00e9t\u00e9"_qs, u"\U0001F600 \u65e5"_qs}});
    struct Case {
        quint32 encoding;
        QString lost;
    };
    // Each lost character is listed once, in the order of its first use row by row: the accented e
    // stands in both rows but appears once. A character made of two UTF-16 units, such as U+1F600,
    // is listed whole.
    const Case cases[] = {
        {TSTextCodec::ASCII, u"\u00fc\u00df\u20ac\u00e9\U0001F600\u65e5"_qs},
        {TSTextCodec::ISOLatin1, u"\u20ac\U0001F600\u65e5"_qs},
        {TSTextCodec::WindowsCP1252, u"\U0001F600\u65e5"_qs},
        {TSTextCodec::UTF8, ""},
        {TSTextCodec::UTF16LittleEndian, ""},
        {TSTextCodec::NonLossyASCII, ""},
    };
    // The encoding to check is an argument, so the exporter keeps the ASCII of the defaults
    // through the loop and still uses it for the export that follows.
    TSCSVExporter exporter(t.sheet.get(), nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(exporter.charactersLostIn(c.encoding), c.lost) << c.encoding;
    // The check writes nothing of its own: the export afterwards is the lossy one asked for.
    EXPECT_EQ(exporter.exportedData(), "Gr??e ? caf?,plain\r\n?t?,? ?");
    // The exporter's own encoding takes the place of the one from the defaults, and with UTF-8 the
    // texts come through unchanged.
    exporter.setEncoding(TSTextCodec::UTF8);
    EXPECT_EQ(QString::fromUtf8(exporter.exportedData()), t.sheet->cellAtColumnIndex(0, 0)->stringValue() + u",plain\r\n\u00e9t\u00e9,\U0001F600 \u65e5"_qs);
    // A new installation on a UTF-8 system writes UTF-8.
    UserDefaults::standard().removeValue(TSUserDefaultsCSVEncoding);
    // With the key removed the setting falls back to the default encoding. The guard puts the key
    // back at the end of the test.
    EXPECT_EQ(TSCSVSettings::encoding(), TSCSVSettings::defaultEncoding());
    // A null locale only asks for the current name. The answer is copied at once, since a later
    // setlocale() may overwrite the string it points to. The locale belongs to the whole process,
    // so the last line restores it.
    const QByteArray system = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
    EXPECT_EQ(TSCSVSettings::defaultEncoding(), TSTextCodec::UTF8);
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(TSCSVSettings::defaultEncoding(), TSTextCodec::ASCII);
    std::setlocale(LC_CTYPE, system.constData());
}

TEST(TSCSVExporter, WritesFilesThroughTheSheet)
{
    CSVDefaults defaults(",");
    TextSheet t(QList<QStringList>{{"x", "y"}});
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    EXPECT_TRUE(t.sheet->exportToPath(path, TSCSVDocumentType, nullptr));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "x,y");
    // The sheet refuses this type with false, and does the same for a folder that does not exist
    // instead of creating it.
    EXPECT_FALSE(t.sheet->exportToPath(dir.filePath("out.xls"), TSXLSDocumentType, nullptr));
    EXPECT_FALSE(t.sheet->exportToPath(dir.filePath("no/such/folder/out.csv"), TSCSVDocumentType, nullptr));
}

// --- Export, then import

TEST(TSCSV, AwkwardTextsComeBackInEveryEncoding)
{
    const QStringList awkward = {
        "He said \"hi\", then left", "a,b;c", "line 1\nline 2", "cr\r\nlf", "  leading", "trailing  ",
        "back\\'slash\\\"", "\"", "\"\"", ",", ";", "tab\there",
    };
    for (const EncodingSample& e : encodingSamples()) {
        // Symbol has no double quote and no Latin letters: its own test follows.
        if (e.encoding == TSTextCodec::Symbol)
            continue;
        SCOPED_TRACE("encoding " + std::to_string(e.encoding));
        for (const QString& separator : {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t")}) {
            CSVDefaults defaults(separator, "\r\n", false, e.encoding);
            QList<QStringList> rows;
            // Twelve texts fill four rows of three. The sample text steps in for missing ones only
            // if the list's length stops being a multiple of three.
            for (qsizetype i = 0; i < awkward.size(); i += 3)
                rows.append(QStringList({awkward[i], i + 1 < awkward.size() ? awkward[i + 1] : e.text,
                                         i + 2 < awkward.size() ? awkward[i + 2] : e.text}));
            // The last row puts the sample itself next to a separator and between quotes, so
            // characters of the encoding are also tried inside quoted fields.
            rows.append(QStringList({e.text, e.text + ",", "\"" + e.text + "\""}));
            TextSheet t(rows);
            Workbook back = load(TSCSVExporter(t.sheet.get(), nullptr).exportedData());
            ASSERT_TRUE(back);
            EXPECT_EQ(cellTexts(back->firstSheet()), rows);
        }
    }
    // In the symbol encoding only its own repertoire travels.
    CSVDefaults defaults(",", "\r\n", false, TSTextCodec::Symbol);
    // These texts contain no comma, quote or line break, so they can be written without the quote
    // that this encoding lacks.
    const QList<QStringList> symbols = {{u"\u03b1\u03b2\u03b3"_qs, u"\u2200\u03c7 \u2211"_qs}};
    TextSheet t(symbols);
    Workbook back = load(TSCSVExporter(t.sheet.get(), nullptr).exportedData());
    ASSERT_TRUE(back);
    EXPECT_EQ(cellTexts(back->firstSheet()), symbols);
}

// --- Python's csv module as an independent reader and writer

namespace {

// Runs a script on the JSON of the cases; the JSON it prints, or null without python3.
QJsonArray python(const QString& script, const QJsonArray& cases)
{
    const QString program = xlstest::python3();
    if (program.isEmpty())
        return {};
    // Script and data both travel as arguments, so no file or input stream is needed. No start, a
    // timeout and a failing script all give the same empty array.
    QProcess process;
    process.start(program, {"-c", script, QString::fromUtf8(QJsonDocument(cases).toJson(QJsonDocument::Compact))});
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

QList<QStringList> toRows(const QJsonValue& value)
{
    QList<QStringList> rows;
    for (const QJsonValue& row : value.toArray()) {
        QStringList line;
        for (const QJsonValue& field : row.toArray())
            line.append(field.toString());
        // Python reads an empty line as a row without fields, whereas the loader makes it a row
        // with one empty field. One empty text is put in to match.
        rows.append(line.isEmpty() ? QStringList{QString()} : line);
    }
    return rows;
}

QJsonArray toJson(const QList<QStringList>& rows)
{
    QJsonArray array;
    for (const QStringList& row : rows)
        array.append(QJsonArray::fromStringList(row));
    return array;
}

// With newline='' the text is split at "\r", "\n" and "\r\n" without changing them, so "a\rb\rc\r"
// reaches the reader as three lines and a quoted "\r\n" keeps both characters.
const QString PythonReader = QStringLiteral(
    "import csv, io, json, sys\n"
    "print(json.dumps([list(csv.reader(io.StringIO(t, newline=''))) for t in json.loads(sys.argv[1])]))\n");
// The line end is escaped twice so that Python sees \r\n as an escape. A real line break would cut
// its string literal in two.
const QString PythonWriter = QStringLiteral(
    "import csv, io, json, sys\n"
    "out = []\n"
    "for rows in json.loads(sys.argv[1]):\n"
    "    s = io.StringIO(newline='')\n"
    "    csv.writer(s, lineterminator='\\r\\n').writerows(rows)\n"
    "    out.append(s.getvalue())\n"
    "print(json.dumps(out))\n");

} // namespace

TEST(TSCSV, QuotingAgreesWithPythonsCsvModule)
{
    // Python's writer ends every row, the last one included, so the closing line end is switched
    // on; otherwise the comparison of the written texts would fail.
    CSVDefaults defaults(",", "\r\n", true, TSTextCodec::UTF8);
    // Tables of texts: what each writer writes, the other reads back.
    const QList<QList<QStringList>> tables = {
        {{"plain", "with space", " lead", "trail "}},
        {{"a,b", "He said \"hi\", then left", "\"", "\"\""}},
        {{"two\nlines", "cr\rhere", "crlf\r\nhere", "x"}, {"second", "row", "", "end"}},
        {{"\"starts quoted", "ends quoted\"", "mid\"dle", "'single'"}},
        {{u"Gr\u00fc\u00dfe"_qs, u"\u65e5\u672c,\u8a9e"_qs, "tab\tin", "semi;colon"}},
    };
    // Raw texts that both readers must split alike, also where they are not well formed.
    const QStringList raw = {
        "a,\"b,c\",d\r\n",  "\"x\"\"y\",z\n",   "\"multi\nline\",2\n", "\"ab\"cd,e\n", "a,,b\n\nc\n",
        "\"\",\"\"\"\"\n", "last,no end",      "\"unterminated,x\n", " \"sp\",x\n",   "a\rb\rc\r",
    };

    QJsonArray writerInput;
    for (const auto& table : tables)
        writerInput.append(toJson(table));
    const QJsonArray written = python(PythonWriter, writerInput);
    // An empty result does not say why Python failed, so all causes skip the test here. Later
    // calls are held to the expected size.
    if (written.isEmpty())
        GTEST_SKIP() << "python3 with its csv module is not available";

    QJsonArray ours;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE("table " + std::to_string(i));
        // Python's output reads back here as the same table...
        Workbook fromPython = load(written[i].toString().toUtf8());
        ASSERT_TRUE(fromPython);
        EXPECT_EQ(cellTexts(fromPython->firstSheet()), tables[i]);
        // ...and ours is byte for byte what Python writes.
        TextSheet t(tables[i]);
        const QString exported = QString::fromUtf8(TSCSVExporter(t.sheet.get(), nullptr).exportedData());
        // Both writers must agree on when to quote: " lead" and "semi;colon" stay bare, while a
        // comma, a quote or a line break brings quotes.
        EXPECT_EQ(exported, written[i].toString());
        ours.append(exported);
    }
    const QJsonArray readByPython = python(PythonReader, ours);
    // Stops the test when Python fails on our output, before the loop asks for elements that an
    // empty array does not have.
    ASSERT_EQ(readByPython.size(), tables.size());
    for (qsizetype i = 0; i < tables.size(); ++i)
        EXPECT_EQ(toRows(readByPython[i]), tables[i]) << "table " << i;

    const QJsonArray pythonRows = python(PythonReader, QJsonArray::fromStringList(raw));
    ASSERT_EQ(pythonRows.size(), raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        SCOPED_TRACE(raw[i].toStdString());
        // The line end in the defaults stays "\r\n" while these texts use "\n" and "\r" as well,
        // so the loader has to find it in the text.
        Workbook document = load(raw[i].toUtf8());
        ASSERT_TRUE(document);
        QList<QStringList> expected = toRows(pythonRows[i]);
        // A sheet is rectangular: pad Python's rows to the widest one.
        qsizetype width = 0;
        for (const QStringList& row : expected)
            width = std::max(width, row.size());
        // In "a,,b\n\nc\n" the widest row has three fields, so the empty line becomes three empty
        // texts and c is followed by two.
        for (QStringList& row : expected)
            while (row.size() < width)
                row.append(QString());
        EXPECT_EQ(cellTexts(document->firstSheet()), expected);
    }
}
