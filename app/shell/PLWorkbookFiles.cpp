#include "PLWorkbookFiles.h"

#include "ODLoader.h"
#include "PLDocumentTypes.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSLoaderProtocol.h"
#include "TSSaver.h"
#include "TSXLSLoader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

namespace {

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
        return TSDocument::documentAtPath(path, type, delegate, error);
    }
    if (!model)
        return nullptr;
    // As the reader dispatch does: header and footer dates show the time of opening.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime wallClock(now.date(), now.time(), Qt::UTC);
    for (const Ref<TSSheet>& sheet : model->sheets())
        sheet->automaticallyUpdatePlaceholder(1, wallClock);
    model->setDocumentPath(path);
    return model;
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
