/*
 * Maps file extensions to type names, and type names to MIME types, by fixed comparisons. File
 * contents are never looked at. A new format needs a branch in both mappings and a pattern in the
 * open filter.
 */
#include "PLDocumentTypes.h"

#include <QFileInfo>

namespace PLDocumentTypes {

QString typeForPath(const QString& path)
{
    // Only the part after the last dot counts, in lower case: "Budget.2024.XLS" gives "xls".
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == NativeExtension)
        return Native;
    if (extension == QLatin1String("xls"))
        return MSExcel;
    if (extension == QLatin1String("xlt"))
        return MSExcelTemplate;
    if (extension == QLatin1String("ods"))
        return OpenDocument;
    if (extension == QLatin1String("csv"))
        return CSV;
    if (extension == QLatin1String("txt"))
        return TXT;
    if (extension == QLatin1String("cwk"))
        return AppleWorks;
    // The empty result makes the document registry report an unsupported format.
    return {};
}

bool isDelimitedText(const QString& type)
{
    return type == CSV || type == TXT;
}

QString openFilter()
{
    // Two semicolons separate the filters. The last one also lets the user pick files that
    // typeForPath() does not recognize.
    return QStringLiteral("Workbooks (*.plenar *.xls *.xlt *.ods *.csv *.txt *.cwk);;"
                          "Plenar workbooks (*.plenar);;Excel workbooks (*.xls *.xlt);;"
                          "OpenDocument spreadsheets (*.ods);;Text files (*.csv *.txt);;All files (*)");
}

QString mimeType(const QString& type)
{
    if (type == Native)
        return QStringLiteral("application/x-plenar");
    if (type == MSExcel || type == MSExcelTemplate)
        return QStringLiteral("application/vnd.ms-excel");
    if (type == OpenDocument)
        return QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");
    if (type == CSV)
        return QStringLiteral("text/csv");
    if (type == TXT)
        return QStringLiteral("text/plain");
    if (type == AppleWorks)
        return QStringLiteral("application/x-appleworks-document");
    // Unknown and empty types fall back to generic binary data.
    return QStringLiteral("application/octet-stream");
}

} // namespace PLDocumentTypes
