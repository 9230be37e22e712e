// The exported workbook as other readers see it: python3-xlrd (values, cached formula
// results, formats, fonts, colours, borders, merged blocks, column widths), Debian's
// Spreadsheet::ParseExcel (page setup and repeated rows) and Gnumeric's ssconvert, whose
// recalculation must agree with the cached results. Each reader's test is skipped when the
// reader is missing; the expected readings are committed below.

#include "TSDocument.h"
#include "TSSheet.h"
#include "TSXLSExporter.h"

#include "PeerTools.h"
#include "XLSExportSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The small workbook, exported once for every reader.
class ExportedWorkbook {
public:
    static const ExportedWorkbook& shared()
    {
        static const ExportedWorkbook exported;
        return exported;
    }
    bool ok() const { return m_ok; }
    QString path() const { return m_folder.filePath(QStringLiteral("sample.xls")); }
    QString folder() const { return m_folder.path(); }

private:
    ExportedWorkbook()
    {
        if (!xlsexport::perlWithModule())
            return;
        xlsexport::Workbook book({QStringLiteral("Plan"), QStringLiteral("Other sheet"), QStringLiteral("It's here")});
        xlsexport::fillSmallWorkbook(book.document.get());
        QVariantMap error;
        m_ok = book.document->exportToPath(path(), TSXLSDocumentType, &error);
    }
    QTemporaryDir m_folder;
    bool m_ok = false;
};

const char* const XlrdDump = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
print("datemode", book.datemode)
for sheet in book.sheets():
    print("sheet", repr(sheet.name), sheet.nrows, sheet.ncols, "grid", sheet.show_grid_lines)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            fmt = book.format_map[xf.format_key].format_str
            bg = book.colour_map.get(xf.background.pattern_colour_index) if xf.background.fill_pattern else None
            border = book.colour_map.get(xf.border.bottom_colour_index) if xf.border.bottom_line_style else None
            print("cell", r, c, cell.ctype, repr(cell.value), repr(fmt), font.name, font.height // 20,
                  font.weight, book.colour_map.get(font.colour_index), bg,
                  "align", xf.alignment.hor_align, "border", xf.border.bottom_line_style, border)
    for m in sheet.merged_cells:
        print("merged", m)
    print("widths", [sheet.colinfo_map[c].width if c in sheet.colinfo_map else None for c in range(2)])
)";

const char* const ParseExcelDump = R"(
use strict;
use Spreadsheet::ParseExcel;
my $parser = Spreadsheet::ParseExcel->new;
my $book = $parser->parse($ARGV[0]) or die $parser->error;
my $titles = $book->get_print_titles || [];
my $n = 0;
for my $sheet ($book->worksheets) {
    printf "%s paper %d portrait %d scale %d margins %.3f %.3f %.3f %.3f header %.3f footer %.3f\n",
        $sheet->get_name, $sheet->get_paper, $sheet->is_portrait, $sheet->get_print_scale,
        $sheet->get_margin_left, $sheet->get_margin_right, $sheet->get_margin_top, $sheet->get_margin_bottom,
        $sheet->get_margin_header, $sheet->get_margin_footer;
    my $t = $titles->[$n++];
    if ($t && $t->{Row}) {
        printf "repeat rows %d %d\n", $t->{Row}[0][0], $t->{Row}[0][1];
    }
}
my $plan = $book->worksheet(0);
for my $rc ([0, 0], [1, 1], [4, 0], [3, 1], [4, 1]) {
    my $cell = $plan->get_cell(@$rc);
    printf "cell %d %d %s %s\n", @$rc, $cell->type, $cell->value;
}
)";

// The first sheet's cells as ssconvert writes them to CSV: numbers in their shortest form,
// truth values and errors as their words, dates as year/month/day.
const char* const CachedResults = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
s = book.sheet_by_index(0)
def text(cell):
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return 'TRUE' if cell.value else 'FALSE'
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code[cell.value]
    if cell.ctype == xlrd.XL_CELL_DATE:
        y, m, d = xlrd.xldate_as_tuple(cell.value, book.datemode)[:3]
        return '%04d/%02d/%02d' % (y, m, d)
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return '%.15g' % cell.value
    return str(cell.value)
for r in range(s.nrows):
    print('|'.join(text(s.cell(r, c)) for c in range(s.ncols)))
)";

QStringList runParseExcel(const QString& path)
{
    QProcess perl;
    perl.start(QStringLiteral("/usr/bin/perl"), {QStringLiteral("-e"), QString::fromUtf8(ParseExcelDump), path});
    if (!perl.waitForFinished(120'000) || perl.exitCode() != 0)
        return {QStringLiteral("failed: ") + QString::fromUtf8(perl.readAllStandardError())};
    return QString::fromUtf8(perl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool parseExcelAvailable()
{
    QProcess perl;
    perl.start(QStringLiteral("/usr/bin/perl"), {QStringLiteral("-MSpreadsheet::ParseExcel"), QStringLiteral("-e1")});
    return perl.waitForFinished(30'000) && perl.exitCode() == 0;
}

bool xlrdAvailable()
{
    return !xlstest::runPython(QStringLiteral("import xlrd; print('yes')")).isEmpty();
}

} // namespace

TEST(TSXLSExporterPeers, XlrdReadsValuesResultsFormatsAndColours)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3-xlrd is missing";
    const ExportedWorkbook& exported = ExportedWorkbook::shared();
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel is missing";
    ASSERT_TRUE(exported.ok());
    const QStringList lines = xlstest::runPython(QString::fromUtf8(XlrdDump), {exported.path()});
    const QStringList expected = {
        QStringLiteral("datemode 1"),
        QStringLiteral("sheet 'Plan' 7 4 grid 0"),
        QStringLiteral("cell 0 0 1 'Item' 'General' Arial 12 700 (255, 255, 0) (18, 52, 86) align 0 border 0 None"),
        QStringLiteral("cell 0 1 1 'Amount' 'General' Sans Serif 11 400 None None align 0 border 5 (255, 0, 0)"),
        QStringLiteral("cell 1 0 1 'Pens' 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 1 1 2 12.5 '[$EUR]#,##0.00;[Red][$EUR]#,##0.00' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 2 0 1 'Paper' 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 2 1 2 25.0 'General' Sans Serif 11 400 None None align 2 border 0 None"),
        QStringLiteral("cell 2 2 2 80.0 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 3 0 4 1 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 3 1 4 1 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 3 2 1 'n=12.5' 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 3 3 2 0.25 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 4 0 3 43904.0 'dd.mm.yyyy' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 4 1 5 7 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 4 2 2 37.5 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("cell 5 0 1 'merged' 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("merged (5, 7, 0, 2)"),
        QStringLiteral("widths [3181, 4242]"),
        QStringLiteral("sheet 'Other sheet' 1 1 grid 1"),
        QStringLiteral("cell 0 0 2 40.0 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("widths [3181, None]"),
        QStringLiteral("sheet \"It's here\" 1 1 grid 1"),
        QStringLiteral("cell 0 0 1 'x' 'General' Sans Serif 11 400 None None align 0 border 0 None"),
        QStringLiteral("widths [3181, None]"),
    };
    EXPECT_EQ(lines, expected) << lines.join(u'\n').toStdString();
}

TEST(TSXLSExporterPeers, ParseExcelReadsThePageSetup)
{
    if (!parseExcelAvailable())
        GTEST_SKIP() << "Spreadsheet::ParseExcel is missing";
    const ExportedWorkbook& exported = ExportedWorkbook::shared();
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel is missing";
    ASSERT_TRUE(exported.ok());
    const QStringList lines = runParseExcel(exported.path());
    const QStringList expected = {
        QStringLiteral("Plan paper 9 portrait 0 scale 75 margins 0.750 1.000 0.500 1.250 header 0.917 footer 0.986"),
        QStringLiteral("repeat rows 0 0"),
        QStringLiteral("Other sheet paper 1 portrait 1 scale 100 margins 1.000 1.000 1.250 1.250 header 0.917 footer 0.986"),
        QStringLiteral("It's here paper 1 portrait 1 scale 100 margins 1.000 1.000 1.250 1.250 header 0.917 footer 0.986"),
        QStringLiteral("cell 0 0 Text Item"),
        QStringLiteral("cell 1 1 Numeric EUR12.50"),
        QStringLiteral("cell 4 0 Numeric 15.03.2024"),
        QStringLiteral("cell 3 1 Text TRUE"),
        QStringLiteral("cell 4 1 Text #DIV/0!"),
    };
    EXPECT_EQ(lines, expected) << lines.join(u'\n').toStdString();
}

TEST(TSXLSExporterPeers, GnumericsRecalculationAgreesWithTheCachedResults)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty() || !xlrdAvailable())
        GTEST_SKIP() << "ssconvert or python3-xlrd is missing";
    const ExportedWorkbook& exported = ExportedWorkbook::shared();
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel is missing";
    ASSERT_TRUE(exported.ok());
    const QString csv = exported.folder() + QStringLiteral("/recalculated.csv");
    QProcess convert;
    convert.start(ssconvert, {QStringLiteral("--recalc"), exported.path(), csv});
    ASSERT_TRUE(convert.waitForFinished(120'000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    // Both as text, the cached results through xlrd.
    const QStringList recalculated = xlstest::runPython(
        QStringLiteral("import csv, sys\nfor row in csv.reader(open(sys.argv[1])):\n    print('|'.join(row))"), {csv});
    const QStringList cached = xlstest::runPython(QString::fromUtf8(CachedResults), {exported.path()});
    const QStringList expected = {
        QStringLiteral("Item|Amount||"),
        QStringLiteral("Pens|12.5||"),
        QStringLiteral("Paper|25|80|"),
        QStringLiteral("TRUE|TRUE|n=12.5|0.25"),
        QStringLiteral("2024/03/15|#DIV/0!|37.5|"),
        QStringLiteral("merged|||"),
    };
    EXPECT_EQ(recalculated, expected) << recalculated.join(u'\n').toStdString();
    EXPECT_EQ(cached, expected) << cached.join(u'\n').toStdString();
}

TEST(TSXLSExporterPeers, LongTextResultsStayOneRecord)
{
    if (!xlrdAvailable() || !xlsexport::perlWithModule())
        GTEST_SKIP() << "python3-xlrd or perl with Spreadsheet::WriteExcel is missing";
    xlsexport::Workbook book({QStringLiteral("Long")});
    book.sheet(0)->setCellContent(QStringLiteral("=REPT(\"a\";5000)"), 0, 0);
    book.sheet(0)->setCellContent(QStringLiteral("2"), 0, 1);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.xls"));
    QVariantMap error;
    ASSERT_TRUE(book.document->exportToPath(path, TSXLSDocumentType, &error));
    // The cached text is cut to what one STRING record holds; the formula stays whole.
    const QStringList lines = xlstest::runPython(
        QStringLiteral("import sys, xlrd\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                       "print(len(s.cell(0, 0).value), s.cell(1, 0).value)"),
        {path});
    EXPECT_EQ(lines, QStringList{QStringLiteral("4108 2.0")});
}
