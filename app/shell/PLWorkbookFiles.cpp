/*
 * Reads workbooks by picking a loader from the file's extension or the type handed in, and writes
 * them through a writer function that can be swapped at run time. The Excel and OpenDocument
 * loaders are called directly, so the finishing steps (room to grow, header and footer dates,
 * document path) are done here. Other files go through TSDocument's own reader and get extra room
 * only when they are not native. Writing looks into one process-wide slot first and uses the
 * engine when that slot is empty.
 */
#include "PLWorkbookFiles.h"

#include "ODLoader.h"
#include "PLDocumentTypes.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSLoaderProtocol.h"
#include "TSSaver.h"
#include "TSXLSLoader.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace {

// The slot is a function-local static, so it exists from its first use on, whoever asks first. A
// default-constructed function tests false, which is what write() takes as "use the engine".
PLWorkbookFiles::Writer& installedWriter()
{
    static PLWorkbookFiles::Writer writer;
    return writer;
}

bool engineWriter(TSDocument* model, const QString& path, bool autosave, TSLoaderProtocol* delegate, QString* reason)
{
    QVariantMap error;
    if (model->writeToPath(path, TSPlenarDocumentType, autosave, delegate, &error))
        return true;
    if (reason) {
        // The alert says already that the document could not be saved: what went wrong is
        // the detail.
        QStringList parts;
        // Reason comes before detail, and the general sentence is dropped from either place. With
        // that sentence as reason and "Disk full" as detail, the result is "Disk full" alone; with
        // nothing else to say it is an empty string.
        for (const QString& key : {TSLoaderProtocol::Reason, TSLoaderProtocol::Detail}) {
            const QString part = error.value(key).toString();
            if (!part.isEmpty() && part != TSSaver::savingFailedReason())
                parts.append(part);
        }
        *reason = parts.join(u'\n');
    }
    return false;
}

} // namespace

Ref<TSDocument> PLWorkbookFiles::read(const QString& path, const QString& type, TSLoaderProtocol* delegate, QVariantMap* error)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    Ref<TSDocument> model;
    if (extension == QLatin1String("xls") || extension == QLatin1String("xlt") || type == PLDocumentTypes::MSExcel
        || type == PLDocumentTypes::MSExcelTemplate) {
        model = TSXLSLoader::documentWithPath(path, delegate, error);
    } else if (extension == QLatin1String("ods") || type == PLDocumentTypes::OpenDocument) {
        model = ODLoader::documentWithPath(path, delegate, error);
    } else {
        model = TSDocument::documentAtPath(path, type, delegate, error);
        // Either sign of a native file, its extension or its type, is enough to leave the sheets
        // at the size they were stored with.
        if (model && extension != PLDocumentTypes::NativeExtension && type != PLDocumentTypes::Native)
            giveRoomToGrow(model.get());
        return model;
    }
    if (!model)
        return nullptr;
    giveRoomToGrow(model.get());
    // As the reader dispatch does: header and footer dates show the time of opening.
    const QDateTime now = QDateTime::currentDateTime();
    // The local clock reading is labelled UTC, not converted: 14:30 here stays 14:30 when it is
    // later formatted as UTC.
    const QDateTime wallClock(now.date(), now.time(), Qt::UTC);
    for (const Ref<TSSheet>& sheet : model->sheets())
        sheet->automaticallyUpdatePlaceholder(1, wallClock);
    model->setDocumentPath(path);
    return model;
}

void PLWorkbookFiles::giveRoomToGrow(TSDocument* model)
{
    if (!model)
        return;
    const UserDefaults& defaults = UserDefaults::standard();
    const bool dynamic = defaults.boolForKey(QStringLiteral("DynamicSize"));
    // As many as a new sheet has, within what the sheet size dialog allows.
    constexpr qint64 mostColumns = 16384;
    constexpr qint64 mostRows = qint64(1) << 20;
    // A preference of 0 or less counts as 1, so a sheet gains at least one line unless the upper
    // limit stops it.
    const qint64 columns = std::clamp<qint64>(defaults.integerForKey(QStringLiteral("Columns")), 1, mostColumns);
    const qint64 rows = std::clamp<qint64>(defaults.integerForKey(QStringLiteral("Rows")), 1, mostRows);
    UndoManager* undo = model->undoManager();
    // Registration is switched off only if it was on, so that the matching call at the end never
    // enables undo for a caller who had disabled it.
    const bool registering = undo && undo->isUndoRegistrationEnabled();
    if (registering)
        undo->disableUndoRegistration();
    for (const Ref<TSSheet>& sheet : model->sheets()) {
        if (dynamic) {
            sheet->setDynamicSize(true);
            continue;
        }
        // The last used line (-1 for none) and a new sheet's count of lines after it.
        const _TSPoint used = sheet->usedColumnsRows();
        // Data ending at column 9 with a preference of 20 gives 29; an empty sheet gives -1 + 20 =
        // 19, the last of 20 columns. The sum is held to 16383, or to the sheet's present limit
        // where that is larger, and the sheet is only ever enlarged.
        const qint64 lastColumn = std::min<qint64>(qint64(used.column) + columns, std::max<qint64>(mostColumns - 1, sheet->maxColumns()));
        const qint64 lastRow = std::min<qint64>(qint64(used.row) + rows, std::max<qint64>(mostRows - 1, sheet->maxRows()));
        if (lastColumn > sheet->maxColumns())
            sheet->setMaxColumns(int(lastColumn));
        if (lastRow > sheet->maxRows())
            sheet->setMaxRows(int(lastRow));
    }
    if (registering)
        undo->enableUndoRegistration();
}

bool PLWorkbookFiles::write(TSDocument* model, const QString& path, bool autosave, TSLoaderProtocol* delegate, QString* reason)
{
    const Writer& writer = installedWriter();
    return writer ? writer(model, path, autosave, delegate, reason) : engineWriter(model, path, autosave, delegate, reason);
}

void PLWorkbookFiles::setWriter(Writer writer)
{
    installedWriter() = std::move(writer);
}
