#pragma once

#include <QString>
#include <QtGlobal>

// The user defaults of delimited text, read by CSV import and export.
inline const QString TSUserDefaultsCSVSeparator = QStringLiteral("CSVSeparator");
inline const QString TSUserDefaultsCSVEndOfLine = QStringLiteral("CSVEndOfLine");
inline const QString TSUserDefaultsCSVEOFLastLine = QStringLiteral("CSVEOFLastLine");
inline const QString TSUserDefaultsCSVEncoding = QStringLiteral("CSVEncoding");

// Their current values; where a default is not set, the value the application registers.
namespace TSCSVSettings {
QString separator();   // ","
QString endOfLine();   // "\r\n"
bool endsLastLine();   // false
quint32 encoding();    // defaultEncoding()
// What a new installation writes: UTF-8 where the system's texts are UTF-8, else 7-bit
// ASCII.
quint32 defaultEncoding();
} // namespace TSCSVSettings
