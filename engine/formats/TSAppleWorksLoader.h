#pragma once

#include "RefCounted.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>

class AppleWorksHost;
class TSDocument;
class TSLoaderProtocol;
class TSParser;
class TSSheet;

// Opens AppleWorks 6 spreadsheets (".cwk") by letting the AppleWorks application read them
// and asking it column by column for the cells' contents and attributes; the answers make a
// one-sheet workbook. Formulas come as AppleWorks shows them and are read by a parser whose
// function names and time formats are learnt once per process from a mapping document that
// AppleWorks itself displays.
class TSAppleWorksLoader {
public:
    TSAppleWorksLoader();
    ~TSAppleWorksLoader();
    TSAppleWorksLoader(const TSAppleWorksLoader&) = delete;
    TSAppleWorksLoader& operator=(const TSAppleWorksLoader&) = delete;

    // The application the import drives: the platform's unless another is given (tests);
    // nullptr returns to the platform's.
    static void setHost(AppleWorksHost* host);
    static AppleWorksHost& host();
    // The name of the AppleWorks application that can open the file, empty when there is none.
    static QString findAppleWorks(AppleWorksHost& host, const QString& path);

    // Errors carry only "reason".
    static Ref<TSDocument> documentWithPath(const QString& path, TSLoaderProtocol* delegate, QVariantMap* error);
    Ref<TSDocument> documentWithPath(const QString& path, const QString& application, TSLoaderProtocol* delegate,
                                     QVariantMap* error);

    // The shared AppleWorks parser, built from the mapping document on first success; null
    // when that cannot be read. Also finds where the user's currency symbol stands.
    TSParser* parser();
    // "year-month-day" and optionally "Thour:minute:second", in GMT; null unless the date
    // parts are all positive.
    static QDateTime parseDate(const QString& text);

    const QString& application() const { return m_application; }
    void setApplication(const QString& application) { m_application = application; }
    const QString& currencyPrefix() const { return m_currencyPrefix; }
    const QString& currencySuffix() const { return m_currencySuffix; }
    int maxRows() const { return m_maxRows; }
    int maxColumns() const { return m_maxColumns; }

    // Per time-format key ("12hr", "12+s", "24hr", "24+s"): {"formatString", "prefix",
    // "suffix"}, empty until the mapping has been read.
    static QVariantMap timeFormats();
    // Where the mapping document lies.
    static QString mappingDocumentPath();
    // Forgets the shared parser and time formats, so that the next import reads the mapping
    // document again (tests).
    static void forgetMapping();

    static const QString& noAppleWorksReason();
    static const QString& noMappingReason();
    static const QString& notOpenedReason();

private:
    using CellTable = QHash<QString, QVariantMap>;
    void readProperties(const QString& document, CellTable& cells);
    void readWrap(const QString& document, CellTable& cells);
    void applyCell(TSSheet* sheet, int column, int row, const QVariantMap& cell);
    void applyValueAndFormat(TSSheet* sheet, int column, int row, const QVariantMap& cell);
    void findCurrencyPlacement();
    void warn(const QString& message, const QString& argument, TSSheet* sheet, int column, int row);
    void setProgress(float progress);

    QString m_application;
    QString m_currencyPrefix;
    QString m_currencySuffix;
    int m_maxRows = 0;
    int m_maxColumns = 0;
    TSLoaderProtocol* m_delegate = nullptr;
    TSDocument* m_document = nullptr;
    bool m_decimalComma = false;
    double m_dateOffset = 0.0;
};
