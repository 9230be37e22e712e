#pragma once

#include "RefCounted.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>

class QIODevice;
class TSLoaderProtocol;
class TSSheet;

// Writes one sheet as delimited text with the separator, line end, final line end and text
// encoding of the user defaults: each visible cell of the used area as its display text,
// row by row, hidden rows and columns left out. A field is quoted, with its quotes doubled,
// whenever it holds the separator, a quote, a line break or a backslash, and always for a
// cell in the text format, so that CSV import reads every text back as it was.
class TSCSVExporter : public RefCounted {
public:
    TSCSVExporter(TSSheet* sheet, TSLoaderProtocol* delegate);
    ~TSCSVExporter() override;

    // False, with `error` ({"reason", "detail"}) filled when given, when the file cannot be
    // written; an existing file is replaced only by a complete one.
    static bool exportSheet(TSSheet* sheet, const QString& path, TSLoaderProtocol* delegate, QVariantMap* error = nullptr);
    bool exportToPath(const QString& path, QVariantMap* error = nullptr);
    // The encoded text. Characters the encoding lacks are written as "?".
    QByteArray exportedData();
    // The characters of the text that `encoding` cannot hold, each once, in the order they
    // first come; empty when it holds them all. For a check before writing.
    QString charactersLostIn(quint32 encoding);

    // The text encoding written; the "CSVEncoding" default unless one was set.
    quint32 encoding() const;
    void setEncoding(quint32 encoding) { m_encoding = encoding; }

    TSSheet* sheet() const;
    void setSheet(TSSheet* sheet);
    TSLoaderProtocol* delegate() const { return m_delegate; }
    void setDelegate(TSLoaderProtocol* delegate) { m_delegate = delegate; }

private:
    // Encodes and writes row by row, so that no second copy of the text is kept.
    bool writeTo(QIODevice* device);

    TSLoaderProtocol* m_delegate;
    Ref<TSSheet> m_sheet;
    std::optional<quint32> m_encoding;
};
