/*
 * Fetches the configured feed, picks its highest version and compares that with the running one.
 * Both public checks go through start, which allows one request at a time; finish parses the
 * answer, and report ends every path by emitting the signal first and then, where wanted, showing
 * an alert. Whether the user asked is kept in the object while the request runs, since it decides
 * which outcomes are shown.
 */
#include "PLUpdateCheck.h"

#include "PLAlert.h"
#include "PLLocalizedFormat.h"
#include "PLNetworkLimits.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamReader>

PLUpdateCheck::PLUpdateCheck(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

PLUpdateCheck::~PLUpdateCheck() = default;

QUrl PLUpdateCheck::feedURL()
{
    // Strict parsing makes a malformed address invalid instead of having it silently corrected.
    const QUrl url(UserDefaults::standard().stringForKey(FeedURLKey).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) || url.host().isEmpty())
        return {};
    return url;
}

QVersionNumber PLUpdateCheck::currentVersion() const
{
    if (!m_currentVersion.isNull())
        return m_currentVersion;
    return QVersionNumber::fromString(QCoreApplication::applicationVersion());
}

void PLUpdateCheck::checkForUpdates(QWidget* window)
{
    start(true, window);
}

void PLUpdateCheck::checkForUpdatesInBackground()
{
    start(false, nullptr);
}

void PLUpdateCheck::start(bool userInitiated, QWidget* window)
{
    // A second call joins the running check instead of sending another request. It can only raise
    // the check to user-initiated: a menu request during the launch check gets its outcome shown,
    // while a background call never silences one the user started.
    if (m_reply) {
        m_userInitiated = m_userInitiated || userInitiated;
        return;
    }
    m_userInitiated = userInitiated;
    m_window = window;
    const QUrl url = feedURL();
    // Without a feed the outcome is reported before start returns, so a listener must be connected
    // before the check is called.
    if (url.isEmpty()) {
        report(Result::NoFeed, {});
        return;
    }
    QNetworkRequest request(url);
    // With this policy each redirect waits for redirectAllowed, which lets the handler below judge
    // the target before it is requested.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(m_timeout);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Plenar/%1").arg(currentVersion().toString()));
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    // The buffer is shared with the finished handler, which keeps it alive until finish has read
    // it.
    const std::shared_ptr<QByteArray> answer = PLNetworkLimits::limit(reply, MaximumFeedSize, m_timeout);
    // Every hop is compared with the configured address, not with the hop before it, so a chain
    // cannot drift away step by step. Aborting finishes the reply with an error, which finish
    // reports as Failed.
    connect(reply, &QNetworkReply::redirected, reply, [reply, url](const QUrl& target) {
        if (isSameSite(url, target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, answer] { finish(reply, *answer); });
}

bool PLUpdateCheck::isSameSite(const QUrl& feed, const QUrl& target)
{
    // One origin: another port of the same address is another server, and a scheme change
    // either way is another origin too.
    const auto defaultPort = [](const QUrl& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; };
    // A missing port counts as the scheme's default: under https, no port and port 443 match,
    // while port 8443 does not.
    return target.scheme().compare(feed.scheme(), Qt::CaseInsensitive) == 0
        && target.host().compare(feed.host(), Qt::CaseInsensitive) == 0
        && target.port(defaultPort(target)) == feed.port(defaultPort(feed));
}

void PLUpdateCheck::finish(QNetworkReply* reply, const QByteArray& answer)
{
    // The reply is still emitting its finished signal here, so it must not be deleted directly.
    reply->deleteLater();
    // Cleared before reporting, so that a listener of checkFinished can start a new check at once
    // instead of joining this one.
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        report(Result::Failed, {});
        return;
    }
    Release newest;
    if (!parseFeed(answer, &newest)) {
        report(Result::Failed, {});
        return;
    }
    report(newest.version > currentVersion() ? Result::UpdateAvailable : Result::UpToDate, newest);
}

// Reads the feed item by item and keeps the highest version, whatever the order of the items. The
// output is written only on success and may be null.
bool PLUpdateCheck::parseFeed(const QByteArray& data, Release* newest)
{
    QXmlStreamReader xml(data);
    bool found = false;
    Release best;
    Release item;
    bool inItem = false;
    // Accepts the attribute by its prefix or by its namespace, so a feed that binds the namespace
    // to another prefix is read too.
    auto versionOf = [](const QXmlStreamAttributes& attributes, const QString& name) {
        for (const QXmlStreamAttribute& a : attributes)
            if (a.name() == name && (a.prefix() == QLatin1String("sparkle") || a.namespaceUri().contains(QLatin1String("sparkle"))))
                return a.value().toString();
        return QString();
    };
    auto consider = [&](Release& candidate) {
        // An item whose version is absent or does not start with a number never competes.
        if (candidate.version.isNull())
            return;
        // Segments compare as numbers, so 1.10 beats 1.9; of equal versions the first listed
        // stays.
        if (!found || candidate.version > best.version) {
            best = candidate;
            found = true;
        }
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("item")) {
                inItem = true;
                // Starts from an empty release, so nothing carries over from the item before.
                item = {};
            } else if (inItem && name == QLatin1String("title")) {
                item.title = xml.readElementText();
            } else if (inItem && name == QLatin1String("link")) {
                item.link = QUrl(xml.readElementText().trimmed());
            } else if (inItem && name == QLatin1String("version") && xml.prefix() == QLatin1String("sparkle")) {
                item.version = QVersionNumber::fromString(xml.readElementText().trimmed());
            } else if (inItem && name == QLatin1String("shortVersionString") && xml.prefix() == QLatin1String("sparkle")) {
                item.displayVersion = xml.readElementText().trimmed();
            } else if (inItem && name == QLatin1String("enclosure")) {
                const QString version = versionOf(xml.attributes(), QStringLiteral("version"));
                // The version may stand in an element or on the enclosure; when an item has both,
                // the later one in the document wins.
                if (!version.isEmpty())
                    item.version = QVersionNumber::fromString(version);
                const QString shortVersion = versionOf(xml.attributes(), QStringLiteral("shortVersionString"));
                if (!shortVersion.isEmpty())
                    item.displayVersion = shortVersion;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            inItem = false;
            consider(item);
        }
    }
    // An error after a complete item does not discard what was found; an item cut off before its
    // end tag was never considered.
    if (xml.hasError() && !found)
        return false;
    if (found && newest) {
        if (best.displayVersion.isEmpty())
            best.displayVersion = best.version.toString();
        // Only the item's own web page is offered to the user; none when it has none.
        if (best.link.scheme() != QLatin1String("https") && best.link.scheme() != QLatin1String("http"))
            best.link.clear();
        *newest = best;
    }
    return found;
}

void PLUpdateCheck::report(Result result, const Release& release)
{
    // Read before the signal goes out, because a listener may start another check and change the
    // member.
    const bool userInitiated = m_userInitiated;
    emit checkFinished(result, release);
    if (!m_showsAlerts)
        return;
    if (!userInitiated && result != Result::UpdateAvailable)
        return;
    PLAlert::Content content;
    switch (result) {
    case Result::NoFeed:
        content.message = PLLocalizedString(QStringLiteral("No update feed is configured."));
        content.informativeText = PLLocalizedFormat(QStringLiteral("Set the address of an update feed under \"%@\" in the preferences file to check for updates."), FeedURLKey);
        break;
    case Result::UpToDate:
        content.message = PLLocalizedString(QStringLiteral("You're up-to-date!"));
        content.informativeText = PLLocalizedFormat(QStringLiteral("Plenar %@ is currently the newest version available."), currentVersion().toString());
        break;
    case Result::Failed:
        content.warning = true;
        content.message = PLLocalizedString(QStringLiteral("Update Error!"));
        content.informativeText = PLLocalizedString(QStringLiteral("An error occurred in retrieving update information. Please try again later."));
        break;
    case Result::UpdateAvailable:
        content.message = PLLocalizedString(QStringLiteral("A new version of Plenar is available!"));
        content.informativeText = PLLocalizedFormat(QStringLiteral("Plenar %@ is now available (you have %@)."), release.displayVersion, currentVersion().toString());
        if (!release.link.isEmpty()) {
            content.defaultButton = PLLocalizedString(QStringLiteral("Show Release Page"));
            content.alternateButton = PLLocalizedString(QStringLiteral("Remind Me Later"));
        }
        break;
    }
    const QUrl link = release.link;
    // The link is copied into the callback, which does not depend on the release still existing
    // when the user answers. The page opens only for the default button of an available update
    // that has a link.
    PLAlert::show(m_window, content, [result, link](int code) {
        if (result == Result::UpdateAvailable && code == PLAlert::Default && !link.isEmpty())
            QDesktopServices::openUrl(link);
    });
}
