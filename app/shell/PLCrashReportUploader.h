#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Sends one crash report as the field "crashlog" of a multipart form post, without blocking:
// `finished` tells the outcome. Only an empty answer with a 2xx status counts as sent; an
// error status, an answer with a body, a redirect (which is never followed: the report goes
// to the configured address only), no whole answer within the time limit and a refused
// connection do not. The answer is read up to MaximumAnswerSize bytes.
class PLCrashReportUploader : public QObject {
    Q_OBJECT
public:
    // The user default that holds the address reports go to; none is set by default.
    static inline const QString AddressKey = QStringLiteral("PLCrashReportAddress");
    // The whole exchange, answer included, ends within this many milliseconds.
    static constexpr int DefaultTimeout = 30'000;
    static constexpr qint64 MaximumAnswerSize = 64 * 1024;

    explicit PLCrashReportUploader(QObject* parent = nullptr);
    ~PLCrashReportUploader() override;

    // The configured address; empty when there is none.
    static QUrl configuredAddress();

    // The form's one text: "E-Mail:…\n\nDescription:\n…\n\nCrashlog:\n…".
    static QString formText(const QString& email, const QString& description, const QString& report);
    // A random boundary that the text does not contain.
    static QString boundaryFor(const QByteArray& text);
    // The form body for the text under that boundary, every line ended by a line feed.
    static QByteArray formBody(const QByteArray& text, const QString& boundary);

    // Starts the post; `finished` follows exactly once.
    void upload(const QUrl& address, const QString& text, int timeoutMilliseconds = DefaultTimeout);

signals:
    // `sent`: the server answered with a 2xx status and nothing more; `status` is the HTTP
    // status or 0.
    void finished(bool sent, int status, const QString& error);

private:
    void replied(QNetworkReply* reply, const QByteArray& answer);

    QNetworkAccessManager* m_network;
};
