/*
 * Turns a crash report into a multipart form and posts it, then reduces the server's reply to one
 * verdict with an error text. upload() encodes the text, picks a boundary that does not occur in
 * it and starts the request; replied() judges the status, the network error and the answer's body
 * together and emits finished. The answer buffer is shared between the code that fills it and the
 * handler that reads it.
 */
#include "PLCrashReportUploader.h"

#include "PLNetworkLimits.h"
#include "UserDefaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

PLCrashReportUploader::PLCrashReportUploader(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

PLCrashReportUploader::~PLCrashReportUploader() = default;

QUrl PLCrashReportUploader::configuredAddress()
{
    const QString text = UserDefaults::standard().stringForKey(AddressKey).trimmed();
    const QUrl address(text);
    if (text.isEmpty() || !address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        return {};
    return address;
}

QString PLCrashReportUploader::formText(const QString& email, const QString& description, const QString& report)
{
    // One call with three arguments replaces all the places at once, so a "%2" typed in the e-mail
    // field stays as it is.
    return QStringLiteral("E-Mail:%1\n\nDescription:\n%2\n\nCrashlog:\n%3").arg(email, description, report);
}

QString PLCrashReportUploader::boundaryFor(const QByteArray& text)
{
    // The array's size counts the closing zero, hence the minus one where a character is drawn: 62
    // to choose from.
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (;;) {
        QString boundary = QStringLiteral("PLCrashReport-");
        for (int i = 0; i < 24; ++i)
            boundary += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
        // A boundary found inside the text would end the field early, so another is drawn.
        if (!text.contains(boundary.toLatin1()))
            return boundary;
    }
}

QByteArray PLCrashReportUploader::formBody(const QByteArray& text, const QString& boundary)
{
    const QByteArray mark = boundary.toLatin1();
    // The two dashes after the second mark end the whole form, not just this field.
    return "--" + mark + "\nContent-Disposition: form-data; name=\"crashlog\"\n\n" + text + "\n--" + mark + "--\n";
}

void PLCrashReportUploader::upload(const QUrl& address, const QString& text, int timeoutMilliseconds)
{
    const QByteArray bytes = text.toUtf8();
    const QString boundary = boundaryFor(bytes);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=%1").arg(boundary));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("PLCrashReport"));
    // The report, with the user's address and words, goes nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMilliseconds);
    QNetworkReply* reply = m_network->post(request, formBody(bytes, boundary));
    const std::shared_ptr<QByteArray> answer = PLNetworkLimits::limit(reply, MaximumAnswerSize, timeoutMilliseconds);
    // The lambda holds its own share of the answer, which keeps the buffer alive until the reply
    // has finished.
    connect(reply, &QNetworkReply::finished, this, [this, reply, answer] { replied(reply, *answer); });
}

void PLCrashReportUploader::replied(QNetworkReply* reply, const QByteArray& answer)
{
    // The reply is still emitting its signal, so it may only be deleted later.
    reply->deleteLater();
    // Without an HTTP response the attribute is empty and the status becomes 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error status, a redirect and an answer with a body are no delivery.
    const bool sent = status >= 200 && status < 300 && reply->error() == QNetworkReply::NoError && answer.isEmpty();
    QString error;
    if (!sent) {
        // Network errors come first, and Qt reports 4xx and 5xx statuses as such. A 302 that is
        // not followed carries no error and reaches the next case; a 200 with a body reaches the
        // third.
        if (reply->error() != QNetworkReply::NoError)
            error = PLNetworkLimits::errorText(reply);
        else if (status >= 300 && status < 400)
            error = QStringLiteral("The server sent the report elsewhere (status %1); it was not sent there.").arg(status);
        else if (status >= 200 && status < 300)
            error = QStringLiteral("The server answered with a text instead of accepting the report.");
        else
            error = QStringLiteral("The server answered with status %1.").arg(status);
    }
    emit finished(sent, status, error);
}
