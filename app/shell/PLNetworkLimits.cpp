/*
 * Collects a reply's bytes in a shared buffer while watching their number and the time since the
 * call. Passing either bound stores a message on the reply and aborts it; errorText later prefers
 * that message to the reply's own error.
 */
#include "PLNetworkLimits.h"

#include <QNetworkReply>
#include <QTimer>

namespace {

const char* const PassedLimit = "PLNetworkLimitPassed";

} // namespace

std::shared_ptr<QByteArray> PLNetworkLimits::limit(QNetworkReply* reply, qint64 maximumSize, int milliseconds)
{
    auto answer = std::make_shared<QByteArray>();
    // As a child of the reply the timer dies with it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, milliseconds] {
        if (reply->isFinished())
            return;
        // The message is set before the abort, because aborting emits finished, whose handlers may
        // ask errorText.
        reply->setProperty(PassedLimit, QStringLiteral("The server did not answer in time (%1 s).").arg(milliseconds / 1000.0));
        reply->abort();
    });
    deadline->start(milliseconds);
    const auto tooLarge = [reply, maximumSize] {
        if (reply->isFinished())
            return;
        reply->setProperty(PassedLimit, QStringLiteral("The server's answer is larger than %1 bytes.").arg(maximumSize));
        reply->abort();
    };
    // The answer is taken out of the reply as it comes, so that the reply holds none of it.
    const auto take = [reply, answer, maximumSize, tooLarge] {
        // One byte beyond the limit is asked for, to tell a full answer from one too long: with a
        // limit of 100 and 40 held, up to 61 are read, and 101 held means too large.
        if (answer->size() <= maximumSize)
            answer->append(reply->read(maximumSize + 1 - answer->size()));
        if (answer->size() > maximumSize || reply->bytesAvailable() > 0)
            tooLarge();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    // The length a server announces is refused before anything comes.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maximumSize, tooLarge] {
        // An unannounced length reads as 0 and passes here.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maximumSize)
            tooLarge();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [deadline, reply, answer, maximumSize] {
        deadline->stop();
        if (answer->size() <= maximumSize)
            answer->append(reply->read(maximumSize + 1 - answer->size()));
    });
    return answer;
}

QString PLNetworkLimits::errorText(const QNetworkReply* reply)
{
    const QString passed = reply->property(PassedLimit).toString();
    return passed.isEmpty() ? reply->errorString() : passed;
}
