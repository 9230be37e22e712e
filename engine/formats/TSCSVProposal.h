#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the first bytes of a delimited text file show of its settings, for the import dialog
// to propose: the separator that splits its first lines into equal numbers of fields (at
// least two), and UTF-8 where the bytes are UTF-8 beyond ASCII or begin with its byte-order mark. An
// empty separator or a zero encoding: the file does not decide.
class TSCSVProposal {
public:
    TSCSVProposal() = delete;
    // The lines read to decide the separator.
    static constexpr int Lines = 20;
    // `candidates` in order of preference; `preferred` wins among those that split evenly.
    static QString separatorOf(QByteArrayView head, const QStringList& candidates, const QString& preferred, bool wholeFile);
    static quint32 encodingOf(QByteArrayView head, bool wholeFile);
};
