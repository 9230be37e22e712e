// Every workbook the readers open comes back whole from a native save: the shared test
// workbooks and the project's own files are saved as packages, reopened and compared cell by
// cell (the kind of the value, the value, the formula text).

#include "SharedData.h"
#include "TSCell.h"
#include "TSCellWalk.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprError.h"
#include "TSLoaderProtocol.h"
#include "TSLocale.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>

namespace {

// What one cell shows and holds, in terms two workbooks can be compared in.
struct CellState {
    TSCellValue::Kind kind = TSCellValue::Kind::Empty;
    QString value;
    // The content's kind: a plain value's node class, or "formula".
    QString content;
    QString formula;

    bool operator==(const CellState& other) const
    {
        return kind == other.kind && value == other.value && content == other.content && formula == other.formula;
    }
};

QString valueText(const TSCell* cell)
{
    const TSCellValue& value = cell->object();
    switch (value.kind()) {
    case TSCellValue::Kind::Empty:
        return {};
    case TSCellValue::Kind::Number: {
        // The bits: a number that only prints the same is changed.
        const double number = value.numberValue();
        quint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        return QString::number(number, 'g', 17) + u'/' + QString::number(bits, 16);
    }
    case TSCellValue::Kind::Date:
        // The serial day the workbook counts, which formulas read.
        return QString::number(cell->doubleValue(), 'g', 17);
    case TSCellValue::Kind::Boolean:
        return value.booleanValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TSCellValue::Kind::String:
        return value.stringValue();
    case TSCellValue::Kind::Error:
        return value.errorValue() ? value.errorValue()->exceptionName() : QStringLiteral("error");
    }
    return {};
}

QString kindName(TSCellValue::Kind kind)
{
    static const char* const names[] = {"empty", "number", "date", "boolean", "text", "error"};
    return QString::fromLatin1(names[int(kind)]);
}

CellState stateOf(const TSCell* cell)
{
    CellState state;
    state.kind = cell->object().kind();
    state.value = valueText(cell);
    // A formula that joins nothing shows nothing, whether the file kept an empty text or the
    // formula, computed again, left the cell empty.
    if (state.kind == TSCellValue::Kind::String && state.value.isEmpty())
        state.kind = TSCellValue::Kind::Empty;
    if (const Ref<TSExpression> node = cell->contentNode()) {
        if (node->isResult()) {
            state.content = node->archiveClassName();
        } else {
            state.content = QStringLiteral("formula");
            state.formula = node->descriptionWithLocale(TSLocale::internalLocale());
        }
    }
    return state;
}

using CellKey = std::tuple<int, int, int>; // sheet, row, column

std::map<CellKey, CellState> cellsOf(const TSDocument* document)
{
    std::map<CellKey, CellState> cells;
    for (int s = 0; s < document->count(); ++s) {
        const TSSheet* sheet = document->sheetAtIndex(s);
        TSCellWalk::forEachCell(sheet, 0, 0, sheet->maxColumns(), sheet->maxRows(), [&](int c, int r, TSCell* cell) {
            const CellState state = stateOf(cell);
            if (state.kind != TSCellValue::Kind::Empty || !state.content.isEmpty())
                cells.emplace(CellKey{s, r, c}, state);
        });
    }
    return cells;
}

std::string place(const TSDocument* document, const CellKey& key)
{
    const auto& [sheet, row, column] = key;
    return QStringLiteral("%1!%2%3")
        .arg(document->sheetAtIndex(sheet)->name(), TSColumn::stringForIndex(column), TSRow::stringForIndex(row))
        .toStdString();
}

QString describe(const CellState& state)
{
    return QStringLiteral("%1 %2 [%3] %4").arg(kindName(state.kind), state.value, state.content, state.formula);
}

// The workbooks under `root` that the project's readers open: Excel, OpenDocument and CSV
// files, and packages.
QStringList workbookFiles(const QString& root)
{
    QStringList files;
    const QStringList patterns{QStringLiteral("*.xls"), QStringLiteral("*.xlt"), QStringLiteral("*.ods"),
                               QStringLiteral("*.fods"), QStringLiteral("*.csv"), QStringLiteral("*.plenar")};
    QDirIterator it(root, patterns, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // Build folders hold what the tests wrote, not the project's files.
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String(".git"))
            || (it.fileInfo().isDir() && !path.endsWith(QLatin1String(".plenar"))))
            continue;
        files << path;
    }
    files.sort();
    return files;
}

// Saves every workbook of `files` that opens as a package, reopens it and fails on every cell
// that comes back with another kind, value or formula, and on a workbook whose dates count
// from another day.
void expectEveryWorkbookBack(const QStringList& files)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int compared = 0;
    int cellsCompared = 0;
    int formulasCompared = 0;
    int totalDifferences = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QVariantMap error;
        const Ref<TSDocument> original = TSDocument::documentAtPath(path, QString(), nullptr, &error);
        // A file the readers refuse (the damaged samples) has nothing to save.
        if (!original)
            continue;
        const QString saved = folder.filePath(QStringLiteral("%1.plenar").arg(compared));
        ASSERT_TRUE(original->writeToPath(saved, TSPlenarDocumentType, true, nullptr, &error))
            << error.value(TSLoaderProtocol::Reason).toString().toStdString();
        const Ref<TSDocument> reopened = TSDocument::documentAtPath(saved, QString(), nullptr, &error);
        ASSERT_TRUE(reopened) << error.value(TSLoaderProtocol::Reason).toString().toStdString();
        ++compared;
        EXPECT_EQ(original->dateOffset(), reopened->dateOffset()) << "the dates count from another day";
        const auto before = cellsOf(original.get());
        const auto after = cellsOf(reopened.get());
        int differences = 0;
        for (const auto& [key, state] : before) {
            ++cellsCompared;
            if (state.content == QLatin1String("formula"))
                ++formulasCompared;
            const auto found = after.find(key);
            const CellState back = found == after.end() ? CellState{} : found->second;
            if (back == state)
                continue;
            if (++differences <= 5)
                ADD_FAILURE() << place(original.get(), key) << ": " << describe(state).toStdString() << " came back as "
                              << describe(back).toStdString();
        }
        for (const auto& [key, state] : after)
            if (!before.count(key) && ++differences <= 5)
                ADD_FAILURE() << place(original.get(), key) << ": a cell that was not there, " << describe(state).toStdString();
        if (differences)
            ADD_FAILURE() << differences << " cells differ";
        totalDifferences += differences;
        original->close();
        reopened->close();
        QFile::remove(saved);
    }
    EXPECT_EQ(totalDifferences, 0);
    EXPECT_GT(compared, 0) << "no workbook opened";
    ::testing::Test::RecordProperty("workbooks", compared);
    ::testing::Test::RecordProperty("cells", cellsCompared);
    ::testing::Test::RecordProperty("formulas", formulasCompared);
}

TEST(PackageRoundTrip, TheProjectsWorkbooksComeBackCellByCell)
{
    expectEveryWorkbookBack(workbookFiles(QStringLiteral(PLENAR_SOURCE_DIR)));
}

TEST(PackageRoundTrip, TheSharedWorkbooksComeBackCellByCell)
{
    PLENAR_SKIP_WITHOUT_SHARED_DATA("data");
    expectEveryWorkbookBack(workbookFiles(plenartest::sharedData(QStringLiteral("data"))));
}

} // namespace
