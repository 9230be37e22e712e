#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Sends one crash report as the field "crashlog" of a multipart form post, without blocking:
// `finished` tells the outcome. Only an answer with a 2xx status counts as sent; an error
// status, no answer within the timeout and a refused connection do not.
class PLCrashReportUploader : public QObject {
    Q_OBJECT
public:
    // The user default that holds the address reports go to; none is set by default.
    static inline const QString AddressKey = QStringLiteral("PLCrashReportAddress");
    static constexpr int DefaultTimeout = 30'000;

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
    // `sent`: the server answered with a 2xx status; `status` is the HTTP status or 0.
    void finished(bool sent, int status, const QString& error);

private:
    void replied(QNetworkReply* reply);

    QNetworkAccessManager* m_network;
};
