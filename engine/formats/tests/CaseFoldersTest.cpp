// The case folders of data/cases (see the README there): each holds an input file and the
// dump of what Plenar makes of it; the dump made now must be the one committed.
// PLENAR_WRITE_CASES=1 writes the dumps instead, for a case that was added or changed on
// purpose (review the difference before committing it).

#include "ODLoader.h"
#include "TSLoaderProtocol.h"
#include "TSODFExporter.h"
#include "ZIPArchive.h"
#include "ZIPEntry.h"

#include "WorkbookDump.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString CasesFolder = QStringLiteral(PLENAR_SOURCE_DIR "/engine/formats/tests/data/cases");

// The located warnings a reader or writer reports, as the warnings panel lists them.
class WarningList : public TSLoaderProtocol {
public:
    QStringList lines;
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet* sheet, TSColumn* column, TSRow* row) override
    {
        lines.append(locationForWarning(sheet, column, row) + u' ' + descriptionForWarning(warning));
    }
};

// The case's input: a file named "input.<extension>", or the members of an OpenDocument
// package (content.xml, styles.xml) packed into one in `work`.
QString inputOf(const QDir& folder, const QTemporaryDir& work)
{
    const QStringList inputs = folder.entryList({QStringLiteral("input.*")}, QDir::Files | QDir::Dirs);
    if (!inputs.isEmpty())
        return folder.filePath(inputs.first());
    if (!folder.exists(QStringLiteral("content.xml")))
        return QString();
    const QString path = work.filePath(QStringLiteral("input.ods"));
    Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(path);
    for (const QString& member : {QStringLiteral("content.xml"), QStringLiteral("styles.xml")}) {
        QFile file(folder.filePath(member));
        if (file.open(QIODevice::ReadOnly))
            archive->addEntry(makeRef<ZIPEntry>(member, file.readAll()));
    }
    return archive->save() ? path : QString();
}

Ref<TSDocument> read(const QString& path, TSLoaderProtocol* delegate)
{
    QVariantMap error;
    Ref<TSDocument> document = TSDocument::documentAtPath(path, QString(), delegate, &error);
    EXPECT_TRUE(document) << path.toStdString() << ": " << error.value(TSLoaderProtocol::Reason).toString().toStdString();
    return document;
}

// A reader's case: the cells and the sizes of columns and rows it read.
QStringList readDump(const QString& input)
{
    Ref<TSDocument> document = read(input, nullptr);
    if (!document)
        return {};
    QStringList lines = formatstest::dumpCells(document.get()) + formatstest::dumpSizes(document.get());
    document->close();
    return lines;
}

// An export's case: what the exported package holds, the warnings the user is shown, and what
// Plenar reads back from the package.
QStringList odsExportDump(const QString& input, const QTemporaryDir& work)
{
    Ref<TSDocument> document = read(input, nullptr);
    if (!document)
        return {};
    const QString path = work.filePath(QStringLiteral("export.ods"));
    WarningList warnings;
    QVariantMap error;
    const bool exported = TSODFExporter::exportDocument(document.get(), path, &warnings, &error);
    document->close();
    EXPECT_TRUE(exported) << error.value(TSLoaderProtocol::Reason).toString().toStdString();
    if (!exported)
        return {};
    QStringList lines{QStringLiteral("# package")};
    lines += formatstest::dumpPackageCells(path);
    lines.append(QStringLiteral("# warnings"));
    lines += warnings.lines;
    lines.append(QStringLiteral("# read back"));
    Ref<TSDocument> back = read(path, nullptr);
    if (back) {
        lines += formatstest::dumpCells(back.get());
        back->close();
    }
    return lines;
}

// A package's case: the workbook read, saved as a native package and opened again, as it
// comes back, and once more after every sheet is recalculated (as F9 does).
QStringList packageDump(const QString& input, const QTemporaryDir& work)
{
    Ref<TSDocument> document = read(input, nullptr);
    if (!document)
        return {};
    const QString path = work.filePath(QStringLiteral("saved.plenar"));
    QVariantMap error;
    const bool saved = document->writeToPath(path, TSPlenarDocumentType, true, nullptr, &error);
    document->close();
    EXPECT_TRUE(saved) << error.value(TSLoaderProtocol::Reason).toString().toStdString();
    Ref<TSDocument> back = saved ? read(path, nullptr) : nullptr;
    if (!back)
        return {};
    QStringList lines{QStringLiteral("# reopened")};
    lines += formatstest::dumpCells(back.get());
    for (const Ref<TSSheet>& sheet : back->sheets())
        sheet->recalculate();
    lines.append(QStringLiteral("# recalculated"));
    lines += formatstest::dumpCells(back.get());
    back->close();
    return lines;
}

void runCases(const QString& kind, const std::function<QStringList(const QString&, const QTemporaryDir&)>& dump)
{
    const QDir cases(CasesFolder + u'/' + kind);
    const QStringList names = cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << cases.path().toStdString();
    const bool write = qEnvironmentVariable("PLENAR_WRITE_CASES") == QLatin1String("1");
    for (const QString& name : names) {
        SCOPED_TRACE((kind + u'/' + name).toStdString());
        const QDir folder(cases.filePath(name));
        QTemporaryDir work;
        const QString input = inputOf(folder, work);
        ASSERT_FALSE(input.isEmpty()) << "no input";
        const QStringList lines = dump(input, work);
        const QString expectedPath = folder.filePath(QStringLiteral("expected.txt"));
        if (write) {
            EXPECT_TRUE(formatstest::writeLines(expectedPath, lines));
            continue;
        }
        const QStringList expected = formatstest::readLines(expectedPath);
        ASSERT_FALSE(expected.isEmpty()) << "no expected.txt";
        // Line by line, so that a failure names the item that changed.
        for (qsizetype i = 0; i < std::max(expected.size(), lines.size()); ++i)
            EXPECT_EQ(lines.value(i, QStringLiteral("<missing>")).toStdString(),
                      expected.value(i, QStringLiteral("<missing>")).toStdString())
                << "line " << i + 1;
    }
}

} // namespace

TEST(CaseFolders, ReadersGiveTheDumpedWorkbook)
{
    runCases(QStringLiteral("read"), [](const QString& input, const QTemporaryDir&) { return readDump(input); });
}

TEST(CaseFolders, OpenDocumentExportsGiveTheDumpedPackage)
{
    runCases(QStringLiteral("ods-export"), odsExportDump);
}

TEST(CaseFolders, PackagesGiveBackTheDumpedWorkbook)
{
    runCases(QStringLiteral("package"), packageDump);
}
