#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The general pasteboard that copy writes and paste reads. A write declares its types in
// order and hands over all their data at once, replacing whatever was there, so that a
// reader never sees half a copy. The system pasteboard is the desktop's clipboard; an
// in-memory one stands in where the process has no GUI application (and in tests).
class TSPasteboard {
public:
    // A MIME type and its bytes.
    using Item = std::pair<QString, QByteArray>;
    // Plain text as other programs read it: UTF-8, also under the bare type that Qt maps to
    // the desktop's native text targets.
    static inline const QString StringType = QStringLiteral("text/plain");
    static inline const QString UTF8StringType = QStringLiteral("text/plain;charset=utf-8");
    static inline const QString TabularTextType = QStringLiteral("text/tab-separated-values");
    static inline const QString HTMLType = QStringLiteral("text/html");
    static inline const QString TeXType = QStringLiteral("text/x-tex");
    static inline const QString PDFType = QStringLiteral("application/pdf");
    static inline const QString PostScriptType = QStringLiteral("application/postscript");
    static inline const QString TIFFType = QStringLiteral("image/tiff");
    // What other programs put pictures and file lists under.
    static inline const QString PNGType = QStringLiteral("image/png");
    static inline const QString FileListType = QStringLiteral("text/uri-list");

    enum class Kind : unsigned char { System, Memory };
    explicit TSPasteboard(Kind kind = Kind::Memory);
    TSPasteboard(const TSPasteboard&) = delete;
    TSPasteboard& operator=(const TSPasteboard&) = delete;

    // The one that was set, else the desktop's clipboard when the process runs a GUI
    // application, else a process-wide in-memory one.
    static TSPasteboard* generalPasteboard();
    // Not owned; nullptr goes back to the default.
    static void setGeneralPasteboard(TSPasteboard* pasteboard);

    Kind kind() const { return m_kind; }
    // Replaces the content by the items, declared in their order.
    void writeItems(const QList<Item>& items);
    void clearContents() { writeItems({}); }
    // The types offered, in the order the writer declared them.
    QStringList types() const;
    // StringType is offered whenever any plain-text form is.
    bool hasType(const QString& type) const;
    // The first of `types` that is offered; null when none is.
    QString availableTypeFromArray(const QStringList& types) const;
    // The bytes under a type; for StringType the text as UTF-8, whatever charset it came in.
    QByteArray dataForType(const QString& type) const;

private:
    Kind m_kind;
    QList<Item> m_items;
};
