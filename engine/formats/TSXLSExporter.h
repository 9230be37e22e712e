#pragma once

#include "RefCounted.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class TSColumn;
class TSDocument;
class TSExprError;
class TSExpression;
class TSFormatter;
class TSFunction;
class TSLine;
class TSLoaderProtocol;
class TSRow;
class TSSheet;

// The engine's error domain: failures handed out as {"domain", "code", "reason"} maps.
inline const QString TSTessarelErrorDomain = QStringLiteral("org.plenar.Tessarel.ErrorDomain");

// Writes a workbook as an Excel 97 workbook (BIFF8, "xls"). It writes no records itself: it
// generates a Perl program for Spreadsheet::WriteExcel, runs /usr/bin/perl with the program
// on its standard input and takes the workbook from its standard output. The program sets up
// the workbook and its sheets; the formats and everything the sheets hold follow it as data,
// one record a line, which the program hands to the module call by call: perl compiles a few
// dozen lines whatever the size, and the text goes to perl as it is made. Every text, name
// and format code reaches perl as a quoted or hex-packed literal or as a field of a record, so
// nothing in the workbook can change what the program does. Formulas travel as BIFF8 token
// bytes, number formats as built-in indexes or Excel format codes. The methods the program
// needs beyond the module are the engine's Perl file "Tessarel/WriteExcelAdditions.pm".
//
// A one-shot worker on the caller's thread, which blocks until perl has ended; registered
// with TSDocument as "TSXLSExporter". What does not fit the format (cells past column IV or
// row 65536, formulas without token form) is reported as warnings, to the delegate and in
// warnings().
class TSXLSExporter : public RefCounted {
public:
    TSXLSExporter(TSDocument* document, TSLoaderProtocol* delegate);
    ~TSXLSExporter() override;

    // False when the workbook cannot be written; a failure of perl leaves
    // {"domain": TSTessarelErrorDomain, "code": 1, "reason": perl's message} in error.
    static bool exportDocument(TSDocument* document, const QString& path, TSLoaderProtocol* delegate,
                               QVariantMap* error);
    bool exportToPath(const QString& path, QVariantMap* error);
    // The workbook bytes; empty on failure (then exportError() may say why).
    QByteArray createExcelDocument();
    // The whole program text, its records included.
    QString perlProgram();

    const QVariantMap& exportError() const { return m_exportError; }
    const QStringList& warnings() const { return m_warnings; }

    // Where the Perl additions are looked for: a configured folder first, then "perl" beside
    // the engine library, then share/plenar/perl and perl beside the program.
    static void setPerlLibraryPath(const QString& path);
    static QString perlLibraryPath();
    // The interpreter run ("/usr/bin/perl" unless changed, for tests).
    static void setPerlPath(const QString& path);
    static QString perlPath();

    // --- Program literals
    // In apostrophes, backslashes and apostrophes escaped: reads back unchanged.
    static QString perlString(const QString& text);
    // pack("H*","...") of the text's UTF-16 units, big-endian.
    static QString perlUnicodeString(const QString& text);
    // pack("H*","...") of the bytes.
    static QString perlTokenString(const QByteArray& tokens);
    // The shortest text that reads back as the same double.
    static QString perlNumber(double value);
    // Without the characters :\/?*[] and cut to 31 characters.
    static QString excelSheetName(const QString& name);
    // The text with what a name in the workbook cannot carry replaced: a lone UTF-16
    // surrogate by U+FFFD, a control character (a line end, a tab) by a blank.
    static QString carriedName(const QString& name);

    // --- Tables
    // The first colour-map index of an equal colour, -1 when there is none.
    int indexForColor(const QColor& color) const;
    // The paper-size index whose size (truncated to whole points) matches, either way up;
    // -1 when there is none.
    int paperSizeIndexForSize(const QSizeF& size) const;
    // The Excel border style of a line, 0 for none.
    static int mapPlenarLineStyle(const TSLine* line);
    static int excelErrorCodeForError(const TSExprError* error);

    // --- Number formats: a built-in index, or an Excel format code.
    struct NumberFormat {
        int builtInIndex = -1;
        QString code;
        bool isBuiltIn() const { return builtInIndex >= 0; }
    };
    NumberFormat excelFormatForFormatter(const TSFormatter* formatter) const;

    // --- Formula tokens. False, with the reason, when some node has no token form.
    // Functions outside the built-in table are called as add-in functions, by name: the
    // names in the order of their first use are addInFunctionNames(), which the workbook
    // declares (the sheet references' entry after the sheets' own).
    bool tokensForFormula(const TSExpression* formula, QByteArray* tokens, QString* reason = nullptr) const;
    const QStringList& addInFunctionNames() const { return m_addIns.names; }
    // The BIFF function number of an internal function name, -1 for none.
    static int tokenForFunction(const QString& name);

private:
    class TokenWriter;
    struct AddInFunctions {
        QStringList names;
        QHash<QString, int> positions;
        int externSheetIndex = 0;
        // The position of the name, added at the end when new.
        int indexOf(const QString& name);
        void truncate(qsizetype count);
    };
    class ProgramWriter;

    void warn(const QString& reason, const QString& solution, TSSheet* sheet = nullptr);
    // A warning about one cell; "%@" in the message stands for the cell's place.
    void warnCell(const QString& message, TSSheet* sheet, TSColumn* column, TSRow* row);

    TSLoaderProtocol* m_delegate;
    Ref<TSDocument> m_document;
    QList<QColor> m_colorMap;
    QList<QSizeF> m_paperSizes;
    // The built-in formats by index, for equality with a style's formatter.
    QList<QPair<int, Ref<TSFormatter>>> m_builtInFormats;
    mutable AddInFunctions m_addIns;
    QVariantMap m_exportError;
    QStringList m_warnings;
};
