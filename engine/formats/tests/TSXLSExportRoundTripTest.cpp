// Every Excel workbook at hand (the shared sample files and the project's own test files),
// exported as Excel again: read back through our own reader, and by LibreOffice beside its
// reading of the original, each formula comes back as the same formula, unless the export's
// warnings name that very cell.

#include "TSCell.h"
#include "SharedData.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSLoaderProtocol.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSXLSExporter.h"
#include "TSXLSLoader.h"

#include "PeerTools.h"
#include "WorkbookDump.h"
#include "XLSExportSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

namespace {

const QString SharedFolder = plenartest::sharedData(QStringLiteral("data/xls"));

// A cell as "sheet position!A1", the way both readings below name it.
QString cellName(int sheet, int column, int row)
{
    return QString::number(sheet) + u'!' + TSColumn::stringForIndex(column) + QString::number(row + 1);
}

struct CellWarnings : TSLoaderProtocol {
    const TSDocument* document = nullptr;
    std::set<QString> cells;
    QStringList texts;
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet* sheet, TSColumn* column, TSRow* row) override
    {
        texts << TSLoaderProtocol::descriptionForWarning(warning, {});
        if (sheet && column && row)
            cells.insert(cellName(document->indexOfSheet(sheet), column->index(), row->index()));
    }
};

// The formulas of a workbook by cell.
std::map<QString, QString> formulasOf(const TSDocument* document)
{
    std::map<QString, QString> formulas;
    for (int s = 0; s < document->sheets().size(); ++s) {
        const TSSheet* sheet = document->sheets()[s].get();
        const int columns = std::min(int(sheet->columns().size()), 256);
        const int rows = std::min(int(sheet->rows().size()), 65536);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (const TSCell* cell = sheet->cellAtColumnIndex(c, r); formatstest::isFormula(cell))
                    formulas.emplace(cellName(s, c, r), cell->content());
    }
    return formulas;
}

struct Exported {
    QString original;
    QString name;  // unique among the exports: "<n>-<file name>"
    QByteArray bytes;
    std::set<QString> warned;
    QStringList warnings;
    std::map<QString, QString> formulas;
};

// Every workbook at hand exported once, into a folder of its own.
class Exports {
public:
    static const Exports& shared()
    {
        static const Exports exports;
        return exports;
    }
    const std::vector<Exported>& files() const { return m_files; }
    QString folder() const { return m_folder.path(); }
    QString failure;

private:
    Exports()
    {
        QStringList paths;
        const QDir shared(SharedFolder);
        for (const QString& name : shared.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name))
            paths << shared.filePath(name);
        QDirIterator own(QStringLiteral(PLENAR_SOURCE_DIR "/engine/formats/tests/data/xls"), {QStringLiteral("*.xls")},
                         QDir::Files, QDirIterator::Subdirectories);
        while (own.hasNext())
            paths << own.next();
        for (const QString& path : paths) {
            QVariantMap error;
            Ref<TSDocument> original = TSXLSLoader::documentWithPath(path, nullptr, &error);
            if (!original)
                continue; // a damaged sample: the reader's own tests cover it
            Exported file;
            file.original = path;
            file.name = QStringLiteral("%1-%2").arg(m_files.size()).arg(QFileInfo(path).fileName());
            CellWarnings warnings;
            warnings.document = original.get();
            auto exporter = makeRef<TSXLSExporter>(original.get(), &warnings);
            file.bytes = exporter->createExcelDocument();
            if (file.bytes.isEmpty() && failure.isEmpty())
                failure = path + u' ' + exporter->exportError().value(TSLoaderProtocol::Reason).toString();
            file.warned = warnings.cells;
            file.warnings = warnings.texts;
            file.formulas = formulasOf(original.get());
            original->close();
            QFile out(m_folder.filePath(file.name));
            if (out.open(QIODevice::WriteOnly))
                out.write(file.bytes);
            m_files.push_back(std::move(file));
        }
    }
    QTemporaryDir m_folder;
    std::vector<Exported> m_files;
};

// LibreOffice's formulas of each workbook, by its file name and cell: "name<TAB>cell<TAB>formula".
// With a second folder, also the defined names of each workbook there, which python3-xlrd
// reads: "name<TAB>=<TAB>defined name".
const char* const FlatFormulas = R"(
import sys, os, xml.etree.ElementTree as ET
if len(sys.argv) > 2:
    import xlrd
    for name in sorted(os.listdir(sys.argv[2])):
        try:
            book = xlrd.open_workbook(os.path.join(sys.argv[2], name), on_demand=True)
        except Exception:
            continue
        for n in book.name_obj_list:
            print('%s\t=\t%s' % (os.path.splitext(name)[0], n.name))
T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
def column_name(c):
    s = ''
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s
for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith('.fods'):
        continue
    root = ET.parse(os.path.join(sys.argv[1], name)).getroot()
    for s, table in enumerate(root.iter(T + 'table')):
        r = 0
        for row in table.iter(T + 'table-row'):
            rows = int(row.get(T + 'number-rows-repeated', '1'))
            c = 0
            for cell in row:
                if cell.tag not in (T + 'table-cell', T + 'covered-table-cell'):
                    continue
                columns = int(cell.get(T + 'number-columns-repeated', '1'))
                formula = cell.get(T + 'formula')
                if formula:
                    # A reference naming the cell's own sheet is the same reference without it.
                    own = table.get(T + 'name', '')
                    for prefix in ("$'%s'." % own.replace("'", "''"), '$%s.' % own, "'%s'." % own.replace("'", "''"), '%s.' % own):
                        formula = formula.replace('[' + prefix, '[.')
                    print('%s\t%d!%s%d\t%s' % (name[:-5], s, column_name(c), r + 1, formula))
                c += columns
            r += rows
)";

// soffice converts every file of the folder to a flat OpenDocument file; empty on success.
QString convertWithLibreOffice(const QString& soffice, const QString& folder, const QStringList& files, const QString& out,
                               const QString& profile)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folder);
    process.start(soffice, QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                       QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                       QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"), out}
                               + files);
    if (!process.waitForFinished(600'000) || process.exitCode() != 0)
        return QString::fromUtf8(process.readAll());
    return QString();
}

struct PeerReading {
    std::map<QString, std::map<QString, QString>> formulas;
    std::map<QString, QStringList> names;
};

PeerReading readFormulas(const QString& folder, const QString& originals = QString())
{
    PeerReading reading;
    QStringList arguments{folder};
    if (!originals.isEmpty())
        arguments << originals;
    for (const QString& line : xlstest::runPython(QString::fromUtf8(FlatFormulas), arguments)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3)
            continue;
        if (fields[1] == QLatin1String("="))
            reading.names[fields[0]] << fields[2];
        else
            reading.formulas[fields[0]][fields[1]] = fields[2];
    }
    return reading;
}

// Our reader puts a defined name's formula in the name's place and reads an array constant
// of one value as that value: LibreOffice reads both as they stand in the original.
bool readsOtherwiseThanPeer(const QString& formula, const QStringList& names)
{
    if (formula.contains(u'{'))
        return true;
    for (const QString& name : names)
        if (formula.contains(QRegularExpression(QStringLiteral("(^|[^\\w.])") + QRegularExpression::escape(name)
                                                    + QStringLiteral("($|[^\\w.(])"),
                                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption)))
            return true;
    return false;
}

} // namespace

TEST(TSXLSExportRoundTrip, OwnReaderReadsEveryFormulaBack)
{
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel (libspreadsheet-writeexcel-perl) is not installed";
    if (!QDir(SharedFolder).exists())
        std::cout << "The shared sample workbooks (" << SharedFolder.toStdString() << ") are absent: only the project's own files are read.\n";
    const Exports& exports = Exports::shared();
    ASSERT_TRUE(exports.failure.isEmpty()) << exports.failure.toStdString();
    ASSERT_FALSE(exports.files().empty());
    int formulas = 0;
    int warned = 0;
    for (const Exported& file : exports.files()) {
        SCOPED_TRACE(file.original.toStdString());
        QVariantMap error;
        auto loader = makeRef<TSXLSLoader>();
        Ref<TSDocument> back = loader->documentWithData(file.bytes, nullptr, &error);
        ASSERT_TRUE(back) << error.value(TSLoaderProtocol::Reason).toString().toStdString();
        const std::map<QString, QString> read = formulasOf(back.get());
        back->close();
        int lost = 0;
        for (const auto& [cell, formula] : file.formulas) {
            ++formulas;
            if (file.warned.count(cell)) {
                ++warned;
                continue;
            }
            const auto found = read.find(cell);
            const QString again = found == read.end() ? QStringLiteral("no formula") : found->second;
            if (again != formula && lost++ < 5)
                ADD_FAILURE() << cell.toStdString() << " " << formula.toStdString() << " came back as " << again.toStdString();
        }
        EXPECT_EQ(lost, 0) << "formulas lost or changed without a warning";
    }
    std::cout << formulas << " formulas in " << exports.files().size() << " workbooks, " << warned
              << " named in the export's warnings\n";
    for (const Exported& file : exports.files())
        for (const QString& warning : file.warnings.mid(0, 3))
            std::cout << "  " << QFileInfo(file.original).fileName().toStdString() << ": " << warning.toStdString() << '\n';
}

TEST(TSXLSExportRoundTrip, LibreOfficeReadsTheExportsFormulasAsTheOriginals)
{
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel (libspreadsheet-writeexcel-perl) is not installed";
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice, Debian package libreoffice-calc) is not installed";
    if (xlstest::python3().isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const Exports& exports = Exports::shared();
    ASSERT_TRUE(exports.failure.isEmpty()) << exports.failure.toStdString();
    QTemporaryDir work;
    const QDir folder(work.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("originals")));
    QStringList exported;
    for (const Exported& file : exports.files()) {
        ASSERT_TRUE(QFile::copy(file.original, folder.filePath(QStringLiteral("originals/") + file.name)));
        exported << QDir(exports.folder()).filePath(file.name);
    }
    const QString profile = folder.filePath(QStringLiteral("profile"));
    QStringList originals;
    for (const QString& name : QDir(folder.filePath(QStringLiteral("originals"))).entryList(QDir::Files))
        originals << folder.filePath(QStringLiteral("originals/") + name);
    QString failed = convertWithLibreOffice(soffice, work.path(), originals, folder.filePath(QStringLiteral("original-flat")), profile);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    failed = convertWithLibreOffice(soffice, work.path(), exported, folder.filePath(QStringLiteral("export-flat")), profile);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const PeerReading originalReading =
        readFormulas(folder.filePath(QStringLiteral("original-flat")), folder.filePath(QStringLiteral("originals")));
    const auto& before = originalReading.formulas;
    const auto after = readFormulas(folder.filePath(QStringLiteral("export-flat"))).formulas;
    ASSERT_FALSE(before.empty()) << "LibreOffice read no formula of the originals";
    int compared = 0;
    for (const Exported& file : exports.files()) {
        SCOPED_TRACE(file.original.toStdString());
        const QString base = QFileInfo(file.name).completeBaseName();
        const auto original = before.find(base);
        if (original == before.end())
            continue;
        const auto again = after.find(base);
        ASSERT_NE(again, after.end()) << "LibreOffice read no formula of the export";
        int differ = 0;
        for (const auto& [cell, formula] : original->second) {
            // What our reader does not read as a formula the export cannot keep.
            if (file.warned.count(cell) || !file.formulas.count(cell))
                continue;
            if (readsOtherwiseThanPeer(formula, originalReading.names.count(base) ? originalReading.names.at(base) : QStringList()))
                continue;
            ++compared;
            const auto found = again->second.find(cell);
            const QString read = found == again->second.end() ? QStringLiteral("no formula") : found->second;
            if (read != formula && differ++ < 5)
                ADD_FAILURE() << cell.toStdString() << " " << formula.toStdString() << " is read as " << read.toStdString()
                              << " (ours: " << file.formulas.at(cell).toStdString() << ")";
        }
        EXPECT_EQ(differ, 0) << "formulas LibreOffice reads otherwise in the export";
    }
    std::cout << compared << " formulas compared\n";
}
