#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QByteArray;
class QTextCursor;
class QTextDocument;

// Editor text with its placeholder runs as it travels over the clipboard between the
// program's editors: the text, and per run its range, placeholder kind, parameter name,
// optional flag and colour. The form is plain versioned JSON, and reading checks every
// field, so clipboard data from elsewhere can at worst fail to read (and paste as text).
class PLPlaceholderArchive {
public:
    static constexpr const char* MimeType = "application/x-plenar-placeholder-text";
    static constexpr int Version = 1;

    struct Run {
        int start = 0;
        int length = 0;
        QString placeholder; // the kind; empty for a run that only carries a colour or the mark
        QString parameter;
        bool optional = false;
        QColor color;        // invalid when the run has no colour of its own
        bool operator==(const Run&) const = default;
    };
    struct Content {
        QString text;
        QList<Run> runs;
        bool operator==(const Content&) const = default;
    };

    static QByteArray encode(const Content& content);
    // Nothing for data that is not exactly what encode writes (another version, runs out of
    // order, outside the text or overlapping, fields of the wrong type, an unknown kind).
    static std::optional<Content> decode(const QByteArray& data);

    // The characters [start, end) of the document with their runs, counted from start.
    static Content fromDocument(const QTextDocument& document, int start, int end);
    // Replaces the cursor's selection with the content, its runs restored.
    static void insert(QTextCursor& cursor, const Content& content);
};
