#pragma once

#include <QByteArray>
#include <QStringView>

#include <cstddef>
#include <unordered_set>

// Distinct texts, each kept once in the order it first came, as one UTF-8 text of lines. The
// texts live only in that joined text, so that a package of many texts costs little more
// than the text content it reports.
class PlenarTextSet {
public:
    PlenarTextSet();
    PlenarTextSet(const PlenarTextSet&) = delete;
    PlenarTextSet& operator=(const PlenarTextSet&) = delete;

    // False when the text is there already.
    bool add(QStringView text);
    // The texts joined with "\n".
    const QByteArray& joined() const { return m_joined; }
    std::size_t count() const { return m_texts.size(); }

private:
    struct Span {
        qsizetype offset;
        qsizetype length;
    };
    struct Hash {
        const QByteArray* joined;
        std::size_t operator()(const Span& span) const;
    };
    struct Equal {
        const QByteArray* joined;
        bool operator()(const Span& a, const Span& b) const;
    };

    QByteArray m_joined;
    std::unordered_set<Span, Hash, Equal> m_texts;
};
