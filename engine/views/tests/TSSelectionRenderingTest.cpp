// A selection's picture forms as other programs read them: the PDF through pdfinfo, the EPS
// by its bounding box (and through ghostscript where it is installed), the TIFF through
// Qt's image reader.

#include "PaintFixture.h"

#include "TSPatternedLine.h"
#include "TSSelection.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct SelectionRendering : PaintFixture {
    SelectionRendering()
    {
        sheet->setDefaultColumnWidth(75.0f);
        document->addSheet(sheet.get());
        sheet->setCellExpression(TSExprString::stringWithString(QStringLiteral("Total")).get(), 1, 1, false);
        sheet->setCellExpression(TSExprNumber::numberWithDouble(42).get(), 2, 1, false);
        sheet->setCellBackgroundColor(QColor(Qt::yellow), 1, 1);
        sheet->setCellBottomLine(TSPatternedLine::patternedLineForLineStyle(12, Qt::black), 2, 2);
        selection = TSSelection::selectionWithRange(sheet.get(), {1, 1}, {2, 2});
    }
    ~SelectionRendering() override
    {
        selection = nullptr;
        document->close();
    }
    // What a program prints for a file of the data, with its exit code.
    static std::pair<int, QString> run(const QString& program, const QByteArray& data, const QString& suffix,
                                       QStringList arguments)
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("copy.") + suffix));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return {-1, QStringLiteral("cannot write")};
        file.close();
        arguments << file.fileName();
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return {-1, QStringLiteral("did not finish")};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromLocal8Bit(process.readAll())};
    }
    Ref<TSSelection> selection;
};

} // namespace

TEST_F(SelectionRendering, PDFIsOnePageOfTheCellsSize)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    ASSERT_FALSE(pdfinfo.isEmpty()) << "poppler-utils is installed by the set-up script";
    const auto [code, info] = run(pdfinfo, selection->dataWithPDF(), QStringLiteral("pdf"), {});
    ASSERT_EQ(code, 0) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // Two columns of 75 and two rows of 15 points, and 3 points of margin.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+153 x 33 pts")))) << info.toStdString();
}

TEST_F(SelectionRendering, EPSBoundingBoxAndRendering)
{
    const QByteArray eps = selection->dataWithEPS();
    ASSERT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0")) << eps.left(40).toStdString();
    const QRegularExpressionMatch box = QRegularExpression(QStringLiteral("^%%BoundingBox: (.*)$"), QRegularExpression::MultilineOption)
                                            .match(QString::fromLatin1(eps));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_EQ(box.captured(1).trimmed(), QStringLiteral("0 0 153 33"));

    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        GTEST_SKIP() << "ghostscript is not installed; the EPS is checked by its header only";
    const auto [code, output] = run(gs, eps, QStringLiteral("eps"),
                                    {QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                     QStringLiteral("-dEPSCrop"), QStringLiteral("-sDEVICE=nullpage"), QStringLiteral("-q")});
    EXPECT_EQ(code, 0) << output.toStdString();
}

TEST_F(SelectionRendering, TIFFDecodes)
{
    QByteArray tiff = selection->dataWithTIFF();
    QBuffer buffer(&tiff);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "tiff");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(153, 33));
    // The filled cell starts 2 points in; the thick rule runs under the second row's number cell.
    EXPECT_EQ(image.pixelColor(70, 4), QColor(Qt::yellow));
    EXPECT_EQ(qAlpha(image.pixel(120, 5)), 0);
    EXPECT_EQ(image.pixelColor(120, 31).alpha(), 255);
    // Whole columns are drawn as far as the used area reaches.
    const QImage columns = QImage::fromData(TSSelection::selectionWithRange(sheet.get(), {1, -1}, {2, sheet->maxRows()})->dataWithTIFF());
    EXPECT_EQ(columns.size(), QSize(153, 33));
}
