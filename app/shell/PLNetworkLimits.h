#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QNetworkReply;

// The bounds every answer the program reads from the network keeps: a server that sends
// without end or drips a byte at a time is cut off at a size and at a time, whatever it
// sends meanwhile (the transfer timeout alone waits only for silence).
class PLNetworkLimits {
public:
    // Reads the reply's answer as it comes into the bytes returned, aborting the reply once
    // they pass `maximumSize` or `milliseconds` after it began. The bytes are whole once the
    // reply has finished (for a handler of `finished` connected after this call).
    static std::shared_ptr<QByteArray> limit(QNetworkReply* reply, qint64 maximumSize, int milliseconds);
    // Why an ended reply failed, naming the limit it passed.
    static QString errorText(const QNetworkReply* reply);
};
