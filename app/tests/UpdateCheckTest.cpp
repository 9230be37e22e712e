/*
 * Runs the update check against small local web servers and examines the result it reports, the
 * release it found and the alerts it raises. A test stores a server's address as the feed
 * preference, and check() then starts the updater and processes events until the result arrives.
 * FeedServer answers from that same event loop, so it makes progress only while events are being
 * processed. Feed parsing and the comparison of sites are also called directly, without a network.
 */
#include "AppTestSupport.h"

#include "LoopbackHttpServer.h"
#include "PLUpdateCheck.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A one-page web server on the loopback address.
class FeedServer : public QObject {
public:
    // Listening starts in the constructor, so url() is usable as soon as the object exists. No
    // port is given, which lets the system pick a free one and keeps tests from colliding.
    explicit FeedServer(QByteArray body, int status = 200)
        : m_body(std::move(body))
        , m_status(status)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request head can come in pieces, so the bytes are gathered, and no reply
                    // is sent until they hold the blank line that closes a head.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    ++requests;
                    const QByteArray head = QByteArray("HTTP/1.1 ") + QByteArray::number(m_status) + (m_status == 200 ? " OK" : " Not Found")
                                            + "\r\nContent-Type: application/rss+xml\r\nContent-Length: " + QByteArray::number(m_body.size())
                                            + "\r\nConnection: close\r\n\r\n";
                    socket->write(head + m_body);
                    // Closing waits for the pending bytes to be written, so the reply is not cut
                    // short.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(m_server.serverPort()); }
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_request;
    int m_status;
};

// The older 0.0.9 item stands first, so a parser that simply took the first entry would report the
// wrong release. The given version must be above 0.0.9 to be the newest.
QByteArray appcast(const QByteArray& version)
{
    return "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Plenar</title>"
           "<item><title>Plenar 0.0.9</title><enclosure url=\"https://plenar.org/old.tar.gz\" sparkle:version=\"0.0.9\"/></item>"
           "<item><title>Plenar " + version + "</title><link>https://plenar.org/releases/" + version + "</link>"
           "<enclosure url=\"https://plenar.org/new.tar.gz\" sparkle:version=\"" + version + "\"/></item>"
           "</channel></rss>";
}

struct Outcome {
    // Stays empty when no result arrived in time, so tests assert it before reading the value.
    std::optional<PLUpdateCheck::Result> result;
    PLUpdateCheck::Release release;
};

using UpdateCheckTest = AppTest;

// Runs one check to its end and returns what it reported, or an empty result after 20 seconds. The
// signal is connected before the check starts, so a result reported at once is not missed.
Outcome check(PLUpdateCheck& updater, bool userInitiated, AppTest* test)
{
    Outcome outcome;
    // Told this check's outcome only: the updater may run again.
    const QMetaObject::Connection told = QObject::connect(
        &updater, &PLUpdateCheck::checkFinished, &updater, [&outcome](PLUpdateCheck::Result r, const PLUpdateCheck::Release& release) {
            outcome.result = r;
            outcome.release = release;
        });
    if (userInitiated)
        updater.checkForUpdates(nullptr);
    else
        updater.checkForUpdatesInBackground();
    QElapsedTimer timer;
    timer.start();
    // Processing events here drives both the updater's network traffic and a FeedServer living in
    // this thread; a plain sleep would stall them.
    while (!outcome.result && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The slot writes to a local variable by reference, so it must be gone before this function
    // returns, or a later check would write to a dead stack frame.
    QObject::disconnect(told);
    Q_UNUSED(test);
    return outcome;
}

} // namespace

TEST_F(UpdateCheckTest, WithoutAFeedNothingGoesOnTheNetwork)
{
    // No feed has been stored yet, so this is the state without a preference.
    EXPECT_TRUE(PLUpdateCheck::feedURL().isEmpty());
    PLUpdateCheck updater;
    updater.setShowsAlerts(false);
    const Outcome outcome = check(updater, false, this);
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, PLUpdateCheck::Result::NoFeed);
    // Only web addresses count as feeds.
    setDefault(PLUpdateCheck::FeedURLKey, QStringLiteral("file:///etc/passwd"));
    // A feed with another scheme is treated like a missing one: the address comes back empty.
    EXPECT_TRUE(PLUpdateCheck::feedURL().isEmpty());
}

TEST_F(UpdateCheckTest, ANewerReleaseInTheFeedIsReported)
{
    FeedServer server(appcast("2.1"));
    setDefault(PLUpdateCheck::FeedURLKey, server.url());
    PLUpdateCheck updater;
    // The version is pinned so that the outcome rests on the feed alone: 2.1 is newer than 0.1.
    updater.setCurrentVersion(QVersionNumber(0, 1));
    const Outcome outcome = check(updater, false, this);
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, PLUpdateCheck::Result::UpdateAvailable);
    EXPECT_EQ(outcome.release.version, QVersionNumber(2, 1));
    EXPECT_EQ(outcome.release.link, QUrl(QStringLiteral("https://plenar.org/releases/2.1")));
    EXPECT_EQ(server.requests, 1);
    // The alert may come after the result has been reported, so it is waited for separately.
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first(), QStringLiteral("A new version of Plenar is available!"));
}

TEST_F(UpdateCheckTest, TheSameVersionIsUpToDateAndOnlyTheUserHearsIt)
{
    FeedServer server(appcast("0.1"));
    setDefault(PLUpdateCheck::FeedURLKey, server.url());
    PLUpdateCheck updater;
    updater.setCurrentVersion(QVersionNumber(0, 1));
    Outcome outcome = check(updater, false, this);
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, PLUpdateCheck::Result::UpToDate);
    // Gives an alert that was merely queued the chance to appear before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(alerts.isEmpty());
    // The feed and version are the same as before; the difference that matters is that the user
    // asked, which turns silence into an alert.
    PLUpdateCheck asked;
    asked.setCurrentVersion(QVersionNumber(0, 1));
    outcome = check(asked, true, this);
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first(), QStringLiteral("You're up-to-date!"));
}

TEST_F(UpdateCheckTest, AMissingOrBrokenFeedFails)
{
    // The status alone must fail the check, whatever the body holds.
    FeedServer missing("gone", 404);
    setDefault(PLUpdateCheck::FeedURLKey, missing.url());
    PLUpdateCheck updater;
    updater.setShowsAlerts(false);
    Outcome outcome = check(updater, true, this);
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, PLUpdateCheck::Result::Failed);

    // This answer arrives with status 200 and is well-formed XML, but its item names no version,
    // so there is no release to compare. That counts as a failure and not as being up to date.
    FeedServer broken("<rss><channel><item><title>no version</title></item></channel></rss>");
    setDefault(PLUpdateCheck::FeedURLKey, broken.url());
    outcome = check(updater, true, this);
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, PLUpdateCheck::Result::Failed);
}

TEST_F(UpdateCheckTest, RedirectsStayWithinTheFeedsOriginAndAnswersAreBounded)
{
    PLUpdateCheck updater;
    updater.setShowsAlerts(false);
    updater.setCurrentVersion(QVersionNumber(0, 1));
    // The updater reads the preference anew for each check, so one object can be pointed at one
    // server after another.
    const auto checked = [&](const QUrl& feed) {
        setDefault(PLUpdateCheck::FeedURLKey, feed.toString());
        return check(updater, true, this);
    };
    // This feed offers 2.1 to a program at 0.1, so following a redirect to it would give
    // UpdateAvailable; Failed therefore shows that the redirect was refused.
    const QByteArray feed = appcast("2.1");
    // Another host is never asked.
    LoopbackHttpServer elsewhere(LoopbackHttpServer::head(200, feed.size()), feed, LoopbackHttpServer::Answer::Whole,
                                 QHostAddress(QStringLiteral("127.0.0.2")));
    // If this server were not listening, its count of zero requests below would prove nothing.
    ASSERT_TRUE(elsewhere.isListening());
    LoopbackHttpServer away(LoopbackHttpServer::head(302, 0, "Location: " + elsewhere.url(QStringLiteral("/appcast.xml")).toEncoded() + "\r\n"));
    Outcome outcome = checked(away.url(QStringLiteral("/appcast.xml")));
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, PLUpdateCheck::Result::Failed);
    EXPECT_EQ(elsewhere.requests(), 0);
    // Another port of the same address is another server: the feed's own origin only.
    LoopbackHttpServer moved(LoopbackHttpServer::head(200, feed.size()), feed);
    LoopbackHttpServer mover(LoopbackHttpServer::head(301, 0, "Location: " + moved.url(QStringLiteral("/new.xml")).toEncoded() + "\r\n"));
    outcome = checked(mover.url(QStringLiteral("/appcast.xml")));
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, PLUpdateCheck::Result::Failed);
    EXPECT_EQ(moved.requests(), 0);
    // Scheme, host and port must all agree. Hosts compare without regard to case and a default
    // port equals the same port written out, so https with :443 matches https without it. A move
    // from http to https is refused as well, since the scheme differs.
    const struct {
        const char* feed;
        const char* target;
        bool followed;
    } redirects[] = {
        {"https://plenar.org/a", "https://PLENAR.org/b", true},
        {"https://plenar.org/a", "https://plenar.org:443/b", true},
        {"http://plenar.org:8080/a", "http://plenar.org:8080/b", true},
        {"https://plenar.org/a", "http://plenar.org/a", false},
        {"http://plenar.org/a", "https://plenar.org/a", false},
        {"http://plenar.org:8080/a", "http://plenar.org:8081/a", false},
        {"http://plenar.org/a", "http://plenar.org:8080/a", false},
        {"https://plenar.org/a", "https://updates.plenar.org/a", false},
    };
    for (const auto& r : redirects)
        EXPECT_EQ(PLUpdateCheck::isSameSite(QUrl(QString::fromLatin1(r.feed)), QUrl(QString::fromLatin1(r.target))), r.followed)
            << r.feed << " -> " << r.target;

    // A dripping feed ends at the time limit, an endless one at the size limit.
    updater.setTimeout(1000);
    // The head promises a million bytes, so the updater has to go on waiting for the body. The
    // limit of one second is well inside the 20 seconds that check() waits, so a result is there
    // to assert.
    LoopbackHttpServer dripping(LoopbackHttpServer::head(200, 1'000'000), {}, LoopbackHttpServer::Answer::Drip);
    outcome = checked(dripping.url());
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, PLUpdateCheck::Result::Failed);
    // Ten minutes is far longer than check() waits, so the next result cannot come from the time
    // limit and must come from the size limit.
    updater.setTimeout(600'000);
    // Without a Content-Length the size is not known from the head, so the limit has to act on the
    // bytes as they arrive.
    LoopbackHttpServer endless("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", {}, LoopbackHttpServer::Answer::Endless);
    outcome = checked(endless.url());
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(*outcome.result, PLUpdateCheck::Result::Failed);
}

TEST_F(UpdateCheckTest, FeedsAreReadForTheirNewestRelease)
{
    PLUpdateCheck::Release newest;
    ASSERT_TRUE(PLUpdateCheck::parseFeed(appcast("1.10"), &newest));
    // The parts of a version are numbers: the minor part here is ten, not a decimal fraction.
    EXPECT_EQ(newest.version, QVersionNumber(1, 10));
    EXPECT_EQ(newest.title, QStringLiteral("Plenar 1.10"));
    // Only a web page is offered.
    ASSERT_TRUE(PLUpdateCheck::parseFeed("<rss xmlns:sparkle=\"s\"><channel><item><link>javascript:alert(1)</link>"
                                         "<sparkle:version>3.0</sparkle:version></item></channel></rss>",
                                         &newest));
    // The version is given here as an element of the item, whereas appcast() puts it on the
    // enclosure; both forms are read.
    EXPECT_EQ(newest.version, QVersionNumber(3, 0));
    // The same Release is handed to each parse, so a link left over from an earlier feed would
    // show up here. The item still counts as a release although its link is dropped.
    EXPECT_TRUE(newest.link.isEmpty());
    // An item without a page of its own offers none: its download is no page to show.
    ASSERT_TRUE(PLUpdateCheck::parseFeed("<rss xmlns:sparkle=\"s\"><channel><item><link></link><enclosure url=\"https://x.org/a.tar.gz\" "
                                         "sparkle:version=\"4.0\"/></item></channel></rss>",
                                         &newest));
    EXPECT_EQ(newest.version, QVersionNumber(4, 0));
    EXPECT_TRUE(newest.link.isEmpty());
    // Input that is not XML is reported through the return value.
    EXPECT_FALSE(PLUpdateCheck::parseFeed("not xml", &newest));
}
