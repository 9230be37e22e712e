#pragma once

#include <QString>

// The type names of the application's documents and how files map to them.
namespace PLDocumentTypes {

inline const QString Native = QStringLiteral("PLDocumentTypeNative");
inline const QString CSV = QStringLiteral("PLDocumentTypeCSV");
inline const QString TXT = QStringLiteral("PLDocumentTypeTXT");
inline const QString MSExcel = QStringLiteral("PLDocumentTypeMSExcel");
inline const QString MSExcelTemplate = QStringLiteral("PLDocumentTypeMSExcelTemplate");
inline const QString OpenDocument = QStringLiteral("PLDocumentTypeOpenDocument");
inline const QString AppleWorks = QStringLiteral("PLDocumentTypeAppleWorks");

inline const QString NativeExtension = QStringLiteral("plenar");

// The type of a file by its extension (any case); empty when the program opens no such file.
QString typeForPath(const QString& path);
// Whether documents of the type are read by the delimited-text import.
bool isDelimitedText(const QString& type);
// The open dialog's name filters, the supported types first.
QString openFilter();
// The shared-mime-info type of the documents of a type ("application/x-plenar").
QString mimeType(const QString& type);

} // namespace PLDocumentTypes
