#pragma once

#include "RefCounted.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariantMap>
#include <memory>

class QIODevice;
class TSChangeController;
class TSDocument;
class TSExpression;
class TSLoaderProtocol;
class TSSheet;

// Reads delimited text (CSV and plain text) into a new workbook of one sheet, with the
// separator and text encoding of the user defaults. Every field goes through the
// workbook's parser as typed input, so numbers, dates, times, percentages and formulas
// become values; a number written with leading zeros ("007") stays text.
//
// Files are decoded and scanned in chunks: memory follows the sheet, not the file.
class TSCSVLoader : public RefCounted {
public:
    // A workbook with one sheet, its parser keeping at most 15 significant digits; the
    // separator from the "CSVSeparator" default.
    TSCSVLoader();
    ~TSCSVLoader() override;

    // Lines are read up to this many columns; the rest is reported and left out.
    static constexpr int MaximumColumns = 16384;

    // The file's workbook, or null when the file cannot be read, is empty or does not
    // decode; then `error` (when given) says why. previewRows > 0 reads that many rows; 0 or
    // less reads all.
    static Ref<TSDocument> documentWithPath(const QString& path, TSLoaderProtocol* delegate, int previewRows,
                                            QVariantMap* error = nullptr);
    // The same for bytes in memory; afterwards the parser has no digit limit and the sheet
    // ends at the data.
    Ref<TSDocument> documentWithData(const QByteArray& data, TSLoaderProtocol* delegate, int previewRows);

    // The same for decoded text.
    Ref<TSDocument> documentWithString(QStringView text, TSLoaderProtocol* delegate, int previewRows);

    // Decodes and scans; false when the bytes do not decode. A byte-order mark decides the
    // encoding; otherwise the "CSVEncoding" default does, and bytes that are not valid in it
    // but are valid UTF-8 are read as UTF-8 with a warning.
    bool loadStringData(const QByteArray& data, int previewRows);
    // The cells a load may store (TSCellBudget::budget() unless set); past it the load fails.
    qint64 cellBudget() const { return m_cellBudget; }
    void setCellBudget(qint64 cells) { m_cellBudget = cells; }
    // Why the last load failed ({"reason"} and maybe {"detail"}); empty after a success.
    const QVariantMap& error() const { return m_error; }
    // True unless the text holds more cells than the budget: text that no value reads
    // becomes a text cell.
    bool loadString(QStringView text, int previewRows);

    // Stores one field at a position (an empty field leaves an absent cell absent).
    void setCellContent(const QString& text, int column, int row);
    void setProgress(float progress);

    TSLoaderProtocol* delegate() const { return m_delegate; }
    void setDelegate(TSLoaderProtocol* delegate) { m_delegate = delegate; }
    const QString& columnDelimiter() const { return m_columnDelimiter; }
    void setColumnDelimiter(const QString& delimiter) { m_columnDelimiter = delimiter; }
    TSDocument* document() const;
    void setDocument(TSDocument* document);
    TSSheet* sheet() const;
    void setSheet(TSSheet* sheet);

private:
    class Builder;
    bool loadDevice(QIODevice* device, int previewRows);
    Ref<TSDocument> finishDocument();
    void warnColumnLimit();
    // A field's NUL characters are dropped: they are no text anyone typed, and would make a
    // number of "1" followed by NUL a text.
    QString withoutNulCharacters(const QString& text, int column, int row);
    // Keeps a plain number or text at a position without a cell as the parts its row keeps:
    // nothing reads such a position (a reference makes the cell it reads, and the sheet
    // refuses while a range could cover it). False, with nothing done, otherwise.
    bool keepPlain(TSExpression* expression, int column, int row);
    // Stores the value of a field at an empty position while no formula has been read;
    // false, with nothing done, where it must be set as typed input is.
    bool storeUnread(TSExpression* expression, int column, int row);
    // A date, time, percentage or scientific number in the general format takes the format
    // it was written in.
    void convertStyleToValue(int column, int row);
    void endTransaction();

    TSLoaderProtocol* m_delegate = nullptr;
    QString m_columnDelimiter;
    Ref<TSDocument> m_document;
    Ref<TSSheet> m_sheet;
    struct StyleCache;
    std::unique_ptr<StyleCache> m_styles;
    struct SharedTexts;
    std::unique_ptr<SharedTexts> m_texts;
    QVariantMap m_error;
    bool m_columnLimitReported = false;
    bool m_nulCharactersReported = false;
    // Once a formula is read, later values other than plain numbers and texts may have
    // readers and are set as typed input.
    bool m_formulaRead = false;
    // The one transaction that evaluates the values stored before a formula was read.
    Ref<TSChangeController> m_transaction;
    qint64 m_cellBudget;
    qint64 m_cellsStored = 0;
};
