#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVersionNumber>
#include <QWidget>
#include <QNetworkReply>

class QNetworkAccessManager;


// The update check: reads an appcast (RSS items whose enclosure carries "sparkle:version")
// from the feed address configured under "SUFeedURL" and tells the user when a newer
// version is out. There is no feed by default, so nothing goes on the network unless the
// user configures one; nothing is downloaded or run, the user only gets the release page,
// the http(s) link of the newest item itself. Redirects are followed only within the feed's
// own scheme, host and port.
class PLUpdateCheck : public QObject {
    Q_OBJECT
public:
    static inline const QString FeedURLKey = QStringLiteral("SUFeedURL");
    static inline const QString CheckAtStartupKey = QStringLiteral("SUCheckAtStartup");
    // Feeds are small: anything larger is refused, and the whole answer must come within
    // the time limit.
    static constexpr qint64 MaximumFeedSize = 1 << 20;
    static constexpr int TimeoutMs = 30000;

    enum class Result { NoFeed, UpToDate, UpdateAvailable, Failed };
    struct Release {
        QVersionNumber version;
        QString displayVersion;
        QString title;
        QUrl link;
    };

    explicit PLUpdateCheck(QObject* parent = nullptr);
    ~PLUpdateCheck() override;

    // The configured feed; empty when none is set or it is not an http(s) address.
    static QUrl feedURL();
    // The running version (the application's unless set, for tests).
    QVersionNumber currentVersion() const;
    void setCurrentVersion(const QVersionNumber& version) { m_currentVersion = version; }
    // Whether alerts are shown (off in tests, which read the signal).
    void setShowsAlerts(bool shows) { m_showsAlerts = shows; }
    // The time limit of one check in milliseconds (TimeoutMs unless set).
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }

    // The user asked: the outcome is shown whatever it is.
    void checkForUpdates(QWidget* window);
    // At launch: only a newer version is shown.
    void checkForUpdatesInBackground();
    bool isChecking() const { return m_reply != nullptr; }

    // The newest release an appcast lists; false when it lists none.
    static bool parseFeed(const QByteArray& data, Release* newest);
    // Whether a redirect of the feed to `target` stays at the feed's scheme, host and port.
    static bool isSameSite(const QUrl& feed, const QUrl& target);

signals:
    void checkFinished(PLUpdateCheck::Result result, const PLUpdateCheck::Release& release);

private:
    void start(bool userInitiated, QWidget* window);
    void finish(QNetworkReply* reply, const QByteArray& answer);
    void report(Result result, const Release& release);

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QPointer<QWidget> m_window;
    QVersionNumber m_currentVersion;
    bool m_userInitiated = false;
    bool m_showsAlerts = true;
    int m_timeout = TimeoutMs;
};
