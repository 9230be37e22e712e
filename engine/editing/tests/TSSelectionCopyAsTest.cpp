// Copy Special: the HTML table with its spans, overflow and CSS borders, and the LaTeX tabular
// with its rules, checked as text, through an HTML parser and through pdflatex; the forms the
// user chooses on the pasteboard.

#include "EditingFixture.h"

#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSPasteboard.h"
#include "TSPatternedLine.h"
#include "TSRow.h"
#include "TSStyle.h"

#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Turns blocks of cells into HTML, LaTeX, PDF, EPS and TIFF and checks the outcome as exact text,
// through an HTML parser run in Python, or through pdflatex. The constructor fixes the column
// width and the row height, because the expected pixel sizes are worked out from them. html and
// latex build a selection for a single call, whereas the pasteboard test works with the fixture's
// own. That test installs a memory pasteboard itself and has to take it out again before it goes
// out of scope. The compile test skips itself where pdflatex is not installed.
struct CopyAs : EditingFixture {
    CopyAs()
    {
        sheet->setDefaultColumnWidth(60.0f);
        sheet->setDefaultRowHeight(17.0f);
    }
    QString html(_TSPoint from, _TSPoint to) const { return TSSelection::selectionWithRange(sheet.get(), from, to)->stringWithHTML(); }
    QString latex(_TSPoint from, _TSPoint to) const { return TSSelection::selectionWithRange(sheet.get(), from, to)->stringWithLaTeX(); }
    static TSLine* line(int style, const QColor& color = Qt::black) { return TSPatternedLine::patternedLineForLineStyle(style, color); }
    // The opening tag for the sheet's default font, family quoted as a CSS string.
    QString tableTag() const
    {
        // The font is read from the sheet, so the expected tag holds on systems with different
        // default fonts. The conversion to int cuts a fractional size: 10.5 points would be
        // written as 10.
        const QFont font = sheet->defaultStyleAtColumnIndex(-1, -1)->font();
        return QStringLiteral("<table border=\"0\" cellspacing=\"0\" style=\"font: %1pt &quot;%2&quot;;padding: 0 1px 1px;\">")
            .arg(int(font.pointSizeF()))
            .arg(font.family());
    }
};

// The table as a parser reads it: every tag closed in order, attributes decoded. Fails the
// test with the parser's message when the markup is broken.
QJsonObject parsedTable(const QString& html)
{
    // The system's interpreter where there is one: version managers' launchers start slowly.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    QProcess parser;
    parser.start(python.isEmpty() ? QStringLiteral("python3") : python, {QStringLiteral(PLENAR_SOURCE_DIR "/engine/editing/tests/tools/html_table.py")});
    // The ASSERT macros return void and cannot be used in a function with a result. The failure is
    // recorded instead, and the empty object gives the caller a row count of 0, which stops the
    // test there.
    if (!parser.waitForStarted()) {
        ADD_FAILURE() << "python3 does not start";
        return {};
    }
    parser.write(html.toUtf8());
    // Closing the channel marks the end of the input. A script that reads to the end would
    // otherwise go on waiting while waitForFinished blocks here.
    parser.closeWriteChannel();
    parser.waitForFinished();
    const QByteArray output = parser.readAllStandardOutput();
    EXPECT_EQ(parser.exitCode(), 0) << parser.readAllStandardError().toStdString() << html.toStdString();
    // Output that is not JSON gives an empty object here, so a broken run shows up in the caller's
    // row count.
    return QJsonDocument::fromJson(output).object();
}

QJsonObject attributes(const QJsonObject& table, int row, int cell)
{
    // Rows and cells are counted as they stand in the markup and not as sheet columns: a cell
    // covered by a span has no td and takes no index. Both indexes must exist, which is why the
    // counts are checked first.
    return table[QStringLiteral("rows")].toArray()[row].toArray()[cell].toObject()[QStringLiteral("attrs")].toObject();
}

int cellCount(const QJsonObject& table, int row)
{
    return int(table[QStringLiteral("rows")].toArray()[row].toArray().size());
}

} // namespace

TEST_F(CopyAs, PlainBlockAsHTML)
{
    // No alignment is set on these cells, yet the markup states one: left for the texts and right
    // for the number. A2 stays without content, so its td carries a height and nothing else.
    text(0, 0, QStringLiteral("x"));
    number(1, 0, 2);
    text(1, 1, QStringLiteral("y"));
    // Heights only in the first column (one more where there is no text), widths only in the
    // first row: 17pt -> 23px, 60pt -> 81px less one.
    const QString expected = tableTag()
                             + QStringLiteral("<tr><td align=\"left\" valign=\"bottom\" height=\"23\" width=\"80\">x</td>"
                                              "<td align=\"right\" valign=\"bottom\" width=\"80\">2</td></tr>"
                                              "<tr><td height=\"24\"></td><td align=\"left\" valign=\"bottom\">y</td></tr></table>");
    EXPECT_EQ(html({0, 0}, {1, 1}), expected);
    // Whole rows start at column A; whole rows, columns or the sheet end with the used area.
    EXPECT_EQ(html({-1, 0}, {1, 1}), expected);
    EXPECT_EQ(html({0, -1}, {1, sheet->maxRows()}), expected);
    EXPECT_EQ(html({-1, -1}, {sheet->maxColumns(), sheet->maxRows()}), expected);
}

TEST_F(CopyAs, HTMLSpansBordersAndFormats)
{
    // A1 runs over B1 and C1; B2:C3 is one block; row 4 is hidden.
    text(0, 0, QStringLiteral("a text far wider than its column"));
    text(0, 1, QStringLiteral("<b>&\u00FC"));
    text(1, 1, QStringLiteral("block"));
    sheet->mergeCellsFrom({1, 1}, {2, 2}, {1, 1});
    text(0, 2, QStringLiteral("styled"));
    sheet->setCellTopLine(line(1), 0, 2);
    sheet->setCellRightLine(line(4, Qt::red), 0, 2);
    sheet->setCellBackgroundColor(QColor(0x12, 0xAB, 0xEF), 0, 2);
    sheet->setCellFontColor(QColor(Qt::blue), 0, 2);
    // The family name contains quotes and angle brackets of its own. They have to stay inside the
    // style attribute, where the parser reads them back as part of the name.
    QFont font(QStringLiteral("Evil\" onclick=\"alert(1)\"><i>"), 14);
    font.setBold(true);
    font.setItalic(true);
    sheet->setCellFont(font, 0, 2);
    text(0, 3, QStringLiteral("hidden"));
    sheet->setRowHidden(true, 3);

    const QString source = html({0, 0}, {2, 3});
    const QJsonObject table = parsedTable(source);
    // Four rows are asked for and three come out, because the hidden one leaves no row in the
    // table. The later checks index into these three.
    ASSERT_EQ(table[QStringLiteral("rows")].toArray().size(), 3) << source.toStdString();

    EXPECT_EQ(cellCount(table, 0), 1);
    EXPECT_EQ(attributes(table, 0, 0)[QStringLiteral("colspan")].toString(), QStringLiteral("3"));
    EXPECT_EQ(attributes(table, 0, 0)[QStringLiteral("height")].toString(), QStringLiteral("23"));
    EXPECT_TRUE(source.contains(QStringLiteral("<td align=\"left\" colspan=3 valign=\"bottom\" height=\"23\" width=\"80\">")));

    EXPECT_EQ(cellCount(table, 1), 2);
    const QJsonObject block = attributes(table, 1, 1);
    EXPECT_EQ(block[QStringLiteral("colspan")].toString(), QStringLiteral("2"));
    EXPECT_EQ(block[QStringLiteral("rowspan")].toString(), QStringLiteral("2"));
    EXPECT_FALSE(block.contains(QStringLiteral("height")));
    const QJsonObject escaped = table[QStringLiteral("rows")].toArray()[1].toArray()[0].toObject();
    EXPECT_EQ(escaped[QStringLiteral("text")].toString(), QStringLiteral("<b>&\u00FC"));
    EXPECT_TRUE(source.contains(QStringLiteral("&lt;b&gt;&amp;&uuml;")));

    // The block covers C2, B3 and C3: row 3 holds A3 alone.
    ASSERT_EQ(cellCount(table, 2), 1);
    const QJsonObject styled = attributes(table, 2, 0);
    // The five are align, valign, height, bgcolor and style. If a quote in the family name ended
    // the style attribute early, onclick would turn up as an attribute of its own and raise the
    // count.
    EXPECT_EQ(styled.size(), 5) << QJsonDocument(styled).toJson().toStdString();
    EXPECT_EQ(styled[QStringLiteral("bgcolor")].toString(), QStringLiteral("12ABEF"));
    // In the decoded value the name's quotes carry backslashes, as a CSS string requires. Border
    // colours are written in lower case with a # in front, whereas bgcolor and the font colour use
    // capitals without one.
    EXPECT_EQ(styled[QStringLiteral("style")].toString(),
              QStringLiteral("font: 14pt \"Evil\\\" onclick=\\\"alert(1)\\\"><i>\";"
                             "border-top: 1pt solid #000000;border-right: 1pt dotted #ff0000;"));
    const QJsonObject content = table[QStringLiteral("rows")].toArray()[2].toArray()[0].toObject();
    EXPECT_EQ(content[QStringLiteral("text")].toString(), QStringLiteral("styled"));
    const QJsonArray tags = content[QStringLiteral("tags")].toArray();
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags[0].toObject()[QStringLiteral("tag")].toString(), QStringLiteral("b"));
    EXPECT_EQ(tags[1].toObject()[QStringLiteral("tag")].toString(), QStringLiteral("i"));
    EXPECT_EQ(tags[2].toObject()[QStringLiteral("attrs")].toObject()[QStringLiteral("color")].toString(), QStringLiteral("0000FF"));
}

TEST_F(CopyAs, OverflowStopsAtTheNextTextAndSkipsHiddenColumns)
{
    const QString wide = QStringLiteral("a text far wider than its column");
    struct Case {
        const char* name;
        int stopColumn; // a text there, -1 for none
        int hiddenColumn;
        int cellsInRow;
        const char* span;
    };
    // Four columns are asked for. With text in C, the first cell spans A and B, and C and D get
    // cells of their own: three in all and colspan=2. With C hidden the row has three columns
    // left, so the span over all of them is 3 and not 4.
    const Case cases[] = {
        {"empty to the end", -1, -1, 1, "colspan=4"},
        {"text in C", 2, -1, 3, "colspan=2"},
        {"text in B", 1, -1, 4, nullptr},
        {"C hidden", -1, 2, 1, "colspan=3"},
    };
    for (const Case& c : cases) {
        sheet->removeAllCells();
        // Column C is shown again before each case, so that the results do not depend on the order
        // of the cases.
        sheet->setColumnHidden(false, 2);
        text(0, 0, wide);
        if (c.stopColumn >= 0)
            text(c.stopColumn, 0, QStringLiteral("z"));
        if (c.hiddenColumn >= 0)
            sheet->setColumnHidden(true, c.hiddenColumn);
        const QString source = html({0, 0}, {3, 0});
        EXPECT_EQ(source.count(QStringLiteral("<td")), c.cellsInRow) << c.name << ": " << source.toStdString();
        if (c.span)
            EXPECT_TRUE(source.contains(QLatin1String(c.span))) << c.name << ": " << source.toStdString();
        else
            EXPECT_FALSE(source.contains(QStringLiteral("colspan"))) << c.name << ": " << source.toStdString();
    }
}

TEST_F(CopyAs, CSSOfBorderLines)
{
    // Each Ref keeps its line alive while the loop runs. The last colour shows how a fraction is
    // handled: half of 255 is 127.5, and it comes out as 7f, which is 127, so the fraction is
    // dropped.
    const std::pair<Ref<TSLine>, const char*> cases[] = {
        {line(1), "1pt solid #000000"},
        {TSPatternedLine::decodedLine(2, QColor(255, 0, 0), 4), "2pt dotted #ff0000"},
        {line(2, QColor(0x80, 0x40, 0x0A)), "1pt dashed #80400a"},
        {line(6), "1pt solid #000000"},
        {line(7), "2pt dashed #000000"},
        {line(11), "2pt solid #000000"},
        {line(12), "3pt solid #000000"},
        {line(13, QColor::fromRgbF(0.5, 1.0, 0.0)), "3pt double #7fff00"},
    };
    for (const auto& [line, css] : cases)
        EXPECT_EQ(TSSelection::stringWithCSSForLine(line.get()), QLatin1String(css)) << css;
}

TEST_F(CopyAs, LaTeXRules)
{
    struct Case {
        const char* name;
        std::function<void()> format;
        const char* expected;
    };
    // A rule across all columns becomes \hline, and one over part of them becomes \cline with
    // one-based column numbers, {2-2} for column B alone. The column letters and bars follow the
    // first row: its alignments and side lines give {|r|c|}, although the cells with c and d in
    // the second row have neither.
    const Case cases[] = {
        {"plain", [] {}, "\\begin{tabular}{ll}\na & b \\\\\nc & d \\\\\n\\end{tabular}"},
        {"top of the whole first row",
         [this] {
             sheet->setCellTopLine(line(1), 0, 0);
             sheet->setCellTopLine(line(1), 1, 0);
         },
         "\\begin{tabular}{ll}\n\\hline\na & b \\\\\nc & d \\\\\n\\end{tabular}"},
        {"top of the second cell", [this] { sheet->setCellTopLine(line(1), 1, 0); },
         "\\begin{tabular}{ll}\n\\cline{2-2}\na & b \\\\\nc & d \\\\\n\\end{tabular}"},
        {"bottom of the first cell, side lines and alignments",
         [this] {
             sheet->setCellBottomLine(line(1), 0, 0);
             sheet->setCellLeftLine(line(1), 0, 0);
             sheet->setCellRightLine(line(1), 0, 0);
             sheet->setCellRightLine(line(1), 1, 0);
             sheet->setCellHorizontalAlignment(TSStyle::Right, 0, 0);
             sheet->setCellHorizontalAlignment(TSStyle::Center, 1, 0);
         },
         "\\begin{tabular}{|r|c|}\na & b \\\\\n\\cline{1-1}\nc & d \\\\\n\\end{tabular}"},
        {"bottom of the whole second row",
         [this] {
             sheet->setCellBottomLine(line(1), 0, 1);
             sheet->setCellBottomLine(line(1), 1, 1);
         },
         "\\begin{tabular}{ll}\na & b \\\\\nc & d \\\\\n\\hline\n\\end{tabular}"},
    };
    // The sheet is emptied for each case, and format runs after the four texts are in place, so a
    // case sees its own borders and alignments and none from the case before.
    for (const Case& c : cases) {
        sheet->removeAllCells();
        text(0, 0, QStringLiteral("a"));
        text(1, 0, QStringLiteral("b"));
        text(0, 1, QStringLiteral("c"));
        text(1, 1, QStringLiteral("d"));
        c.format();
        EXPECT_EQ(latex({0, 0}, {1, 1}), QLatin1String(c.expected)) << c.name;
    }
    // Whole rows start at column A and end with the used area.
    EXPECT_EQ(latex({-1, 0}, {sheet->maxColumns(), 1}), latex({0, 0}, {1, 1}));
}

TEST_F(CopyAs, LaTeXMergedBlocksAndTexts)
{
    // B1:B3 one block with a rule under it; A4:B4 one block; texts with LaTeX's specials.
    text(0, 0, QStringLiteral("\\ $ ^ ~"));
    text(1, 0, QStringLiteral("tall"));
    // The line below is set on B1 but belongs to the whole block, so its rule comes after the
    // third row, as \cline{2-2}, and not after the first. The rows that the block covers keep
    // their & with an empty field, since the following columns would otherwise slip to the left.
    sheet->mergeCellsFrom({1, 0}, {1, 2}, {1, 0});
    sheet->setCellBottomLine(line(1), 1, 0);
    text(0, 1, QStringLiteral("50% & #1_{x}"));
    text(0, 3, QStringLiteral("wide"));
    sheet->mergeCellsFrom({0, 3}, {1, 3}, {0, 3});
    QFont bold = sheet->defaultStyle()->font();
    bold.setBold(true);
    bold.setItalic(true);
    sheet->setCellFont(bold, 0, 3);
    sheet->setCellHorizontalAlignment(TSStyle::Center, 0, 3);
    // The wide block brings a column format of its own: centred with a line on its right gives
    // {c|} inside \multicolumn, while the table's columns stay {ll}, as the first row has them.
    sheet->setCellRightLine(line(1), 0, 3);

    EXPECT_EQ(latex({0, 0}, {1, 3}),
              QStringLiteral("\\begin{tabular}{ll}\n"
                             "\\textbackslash{} \\$ \\textasciicircum{} \\textasciitilde{} & tall \\\\\n"
                             "50\\% \\& \\#1\\_\\{x\\} &  \\\\\n"
                             " &  \\\\\n"
                             "\\cline{2-2}\n"
                             "\\multicolumn{2}{c|}{\\textbf{\\textit{wide}}} \\\\\n"
                             "\\end{tabular}"));
}

TEST_F(CopyAs, LaTeXCompiles)
{
    const QString pdflatex = QStandardPaths::findExecutable(QStringLiteral("pdflatex"));
    if (pdflatex.isEmpty())
        GTEST_SKIP() << "pdflatex is not installed; the tabular is checked as text only";
    // LaTeX gives each of these characters a meaning of its own. Left unescaped, some would stop
    // the run and others, such as % or ~, would be missing from the printed text.
    text(0, 0, QStringLiteral("\\ $ ^ ~ & % # _ { }"));
    text(1, 0, QStringLiteral("tall"));
    sheet->mergeCellsFrom({1, 0}, {1, 1}, {1, 0});
    sheet->setCellTopLine(line(1), 0, 0);
    sheet->setCellTopLine(line(1), 1, 0);
    sheet->setCellBottomLine(line(1), 1, 0);
    text(0, 2, QStringLiteral("wide"));
    sheet->mergeCellsFrom({0, 2}, {1, 2}, {0, 2});
    const QString tabular = latex({0, 0}, {1, 2});

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("table.tex")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // In the T1 encoding the text font itself has the backslash, the underscore and the braces, so
    // they can be read back from the PDF as ordinary characters.
    file.write("\\documentclass{article}\n\\usepackage[T1]{fontenc}\n\\begin{document}\n");
    file.write(tabular.toUtf8());
    file.write("\n\\end{document}\n");
    // The file is closed before pdflatex starts, so that the buffered text is on disk when it is
    // read.
    file.close();
    QProcess tex;
    tex.setWorkingDirectory(folder.path());
    // nonstopmode keeps TeX from waiting at a prompt that nobody answers. halt-on-error ends the
    // run at the first error with a non-zero exit code, which the check below relies on.
    tex.start(pdflatex, {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-halt-on-error"),
                         QStringLiteral("-no-shell-escape"), QStringLiteral("table.tex")});
    ASSERT_TRUE(tex.waitForFinished(60000));
    EXPECT_EQ(tex.exitCode(), 0) << tex.readAllStandardOutput().toStdString();
    ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("table.pdf"))));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without pdftotext the test ends here as passed: the tabular is known to compile, but the
    // printed characters are not compared.
    if (pdftotext.isEmpty())
        return;
    QProcess reader;
    reader.start(pdftotext, {folder.filePath(QStringLiteral("table.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QString printed = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("\\ $ ^ ~ & % # _ { }"))) << printed.toStdString();
}

TEST_F(CopyAs, CopySpecialWritesExactlyTheChosenForms)
{
    TSPasteboard pasteboard{TSPasteboard::Kind::Memory};
    // The general pasteboard is now a local object and has to be reset before the function ends.
    // The checks in between are EXPECTs, which do not leave the test early, so the reset in the
    // last line is reached after a failed check too.
    TSPasteboard::setGeneralPasteboard(&pasteboard);
    text(0, 0, QStringLiteral("caf\u00E9 $"));
    content(1, 0, QStringLiteral("=1+1"));
    select(0, 0, 1, 0);
    const QString html = selection->stringWithHTML();
    const QString latex = selection->stringWithLaTeX();

    struct Case {
        int textFormat;
        QString text;
        QStringList extra;
    };
    // Format 1 gives the results, 2 the formulas, 3 the HTML source and 4 the LaTeX source, which
    // also adds the TeX type. 0 and 7 match none of them: both text types are still declared, but
    // with empty data.
    const Case cases[] = {
        {1, QStringLiteral("caf\u00E9 $\t2"), {}},
        {2, QStringLiteral("caf\u00E9 $\t=1+1"), {}},
        {3, html, {}},
        {4, latex, {TSPasteboard::TeXType}},
        {0, QString(), {}},
        {7, QString(), {}},
    };
    for (const Case& c : cases) {
        selection->copyTypes({TSPasteboard::StringType}, c.textFormat);
        // A single requested text type is written as two, UTF-8 first, and both carry the same
        // bytes.
        EXPECT_EQ(pasteboard.types(), QStringList({TSPasteboard::UTF8StringType, TSPasteboard::StringType}) + c.extra) << c.textFormat;
        EXPECT_EQ(pasteboard.dataForType(TSPasteboard::StringType), c.text.toUtf8()) << c.textFormat;
        EXPECT_EQ(pasteboard.dataForType(TSPasteboard::UTF8StringType), c.text.toUtf8()) << c.textFormat;
    }

    // Every form the dialog offers, in its order; an unknown type is left out, the rest written.
    selection->copyTypes({TSPasteboard::StringType, TSPasteboard::HTMLType, QStringLiteral("image/x-unknown"),
                          TSPasteboard::PDFType, TSPasteboard::PostScriptType, TSPasteboard::TIFFType},
                         3);
    EXPECT_EQ(pasteboard.types(), (QStringList{TSPasteboard::UTF8StringType, TSPasteboard::StringType, TSPasteboard::HTMLType,
                                              TSPasteboard::PDFType, TSPasteboard::PostScriptType, TSPasteboard::TIFFType}));
    // Under the HTML type a meta tag stands before the table and tells the reader that the bytes
    // are UTF-8. The plain text types get the bare source, as case 3 above shows.
    EXPECT_EQ(pasteboard.dataForType(TSPasteboard::HTMLType), "<meta charset=\"utf-8\">" + html.toUtf8());
    // For PDF and EPS the opening bytes are enough to show that the right kind of data sits under
    // the type. The TIFF is decoded instead, and a null image would mean that it cannot be read.
    EXPECT_TRUE(pasteboard.dataForType(TSPasteboard::PDFType).startsWith("%PDF-"));
    EXPECT_TRUE(pasteboard.dataForType(TSPasteboard::PostScriptType).startsWith("%!PS-Adobe-3.0 EPSF"));
    EXPECT_FALSE(QImage::fromData(pasteboard.dataForType(TSPasteboard::TIFFType), "TIFF").isNull());

    // The single forms replace everything with one form.
    const std::tuple<void (TSSelection::*)(), QStringList, QByteArray> single[] = {
        {&TSSelection::copyAsHTML, {TSPasteboard::UTF8StringType, TSPasteboard::StringType}, html.toUtf8()},
        {&TSSelection::copyAsLaTeX, {TSPasteboard::UTF8StringType, TSPasteboard::StringType, TSPasteboard::TeXType}, latex.toUtf8()},
        {&TSSelection::copyAsPDF, {TSPasteboard::PDFType}, "%PDF-"},
        {&TSSelection::copyAsEPS, {TSPasteboard::PostScriptType}, "%!PS-Adobe-3.0 EPSF"},
        {&TSSelection::copyAsTIFF, {TSPasteboard::TIFFType}, {}},
    };
    // Each command is called through a member pointer and its data is looked up under the last
    // type in the list, which for LaTeX is the TeX type. Comparing only the start lets PDF and EPS
    // be checked by their headers.
    for (const auto& [copy, types, start] : single) {
        (selection.get()->*copy)();
        EXPECT_EQ(pasteboard.types(), types);
        EXPECT_TRUE(pasteboard.dataForType(types.last()).startsWith(start)) << types.last().toStdString();
    }

    // No type: the pasteboard is emptied and nothing written.
    selection->copyTypes({}, 1);
    EXPECT_TRUE(pasteboard.types().isEmpty());
    TSPasteboard::setGeneralPasteboard(nullptr);
}
