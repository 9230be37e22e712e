/*
 * Maintains this program's entries in the desktop's shared list of recently used files, an XML
 * file that other programs write too. Each operation reads the whole list afresh, works on the DOM
 * tree and, if it changed something, writes the whole file back; no copy is kept between calls.
 * Entries count as ours when their metadata names this application, and that mark decides what
 * documents() returns and what clear() takes out. The menu is filled from documents() and hands a
 * chosen path to the caller's function.
 */
#include "PLRecentDocuments.h"

#include "PLDesktopFolders.h"
#include "PLLocalizedFormat.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>

namespace {

// The list is parsed without namespace processing, so prefixed names such as
// "bookmark:applications" are matched as plain text. These URIs are merely declared on the root of
// a new list.
const QString BookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString MimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString MetadataOwner = QStringLiteral("http://freedesktop.org");

// The list's time stamps: UTC with microseconds, as the desktop's own writer puts them.
QString stamp(const QDateTime& when)
{
    // Qt gives milliseconds, and three literal zeros fill them up to microseconds: 7 seconds and
    // 42 ms end as "07.042000Z".
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z"));
}

QDateTime readStamp(const QString& text)
{
    // Stamps without a fraction of a second are read by the second attempt. Text that fits neither
    // form gives an invalid date.
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(text, Qt::ISODate);
    return when;
}

QString localPath(const QDomElement& bookmark)
{
    // Bookmarks of web pages and other remote places give an empty path, which callers treat as no
    // match.
    const QUrl url(bookmark.attribute(QStringLiteral("href")));
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QDomElement child(const QDomElement& parent, const QString& name)
{
    return parent.firstChildElement(name);
}

// A QDomElement is a handle to a shared node, so the parent passed by value still changes the
// caller's tree.
QDomElement ensureChild(QDomDocument& document, QDomElement parent, const QString& name)
{
    QDomElement existing = parent.firstChildElement(name);
    if (!existing.isNull())
        return existing;
    return parent.appendChild(document.createElement(name)).toElement();
}

// The freedesktop metadata block of a bookmark, made when asked to.
QDomElement metadata(QDomDocument* document, QDomElement bookmark)
{
    // A null document makes this a pure lookup that adds nothing to the tree. Blocks of other
    // owners under the same "info" are passed over and left as they are.
    QDomElement info = document ? ensureChild(*document, bookmark, QStringLiteral("info")) : child(bookmark, QStringLiteral("info"));
    for (QDomElement m = info.firstChildElement(QStringLiteral("metadata")); !m.isNull(); m = m.nextSiblingElement(QStringLiteral("metadata")))
        if (m.attribute(QStringLiteral("owner")) == MetadataOwner)
            return m;
    if (!document || info.isNull())
        return {};
    QDomElement made = info.appendChild(document->createElement(QStringLiteral("metadata"))).toElement();
    made.setAttribute(QStringLiteral("owner"), MetadataOwner);
    return made;
}

// This program's entry among the programs that used a bookmark's file.
QDomElement ownApplication(const QDomElement& bookmark)
{
    // Calls on a null element give null again, so a bookmark lacking any of these levels runs
    // through to the empty result without separate checks.
    const QDomElement applications = child(metadata(nullptr, bookmark), QStringLiteral("bookmark:applications"));
    for (QDomElement a = applications.firstChildElement(QStringLiteral("bookmark:application")); !a.isNull();
         a = a.nextSiblingElement(QStringLiteral("bookmark:application")))
        if (a.attribute(QStringLiteral("name")) == PLRecentDocuments::ApplicationName)
            return a;
    return {};
}

// The list as it stands; a missing file gives an empty list. False when the file exists but
// does not read as a list: it is then left alone, whatever other programs keep there.
bool readList(QDomDocument& document)
{
    QFile file(PLRecentDocuments::listPath());
    if (file.open(QIODevice::ReadOnly)) {
        QString error;
        if (document.setContent(file.readAll(), &error) && document.documentElement().tagName() == QLatin1String("xbel"))
            return true;
        qWarning().noquote() << QStringLiteral("%1 is not a list of recently used files (%2)").arg(file.fileName(), error);
        return false;
    }
    // The file is there but can't be opened. Treating it as empty would let the following write
    // replace the entries of other programs.
    if (file.exists())
        return false;
    document = QDomDocument();
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(QStringLiteral("xbel"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    root.setAttribute(QStringLiteral("xmlns:bookmark"), BookmarkNamespace);
    root.setAttribute(QStringLiteral("xmlns:mime"), MimeNamespace);
    document.appendChild(root);
    return true;
}

void writeList(const QDomDocument& document)
{
    const QString path = PLRecentDocuments::listPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves the old list intact and readers don't meet a half-written one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document.toByteArray(2)) < 0 || !file.commit())
        qWarning().noquote() << QStringLiteral("The list of recently used files could not be written to %1").arg(path);
}

} // namespace

QString PLRecentDocuments::listPath()
{
    return QDir(PLDesktopFolders::dataHome()).filePath(QStringLiteral("recently-used.xbel"));
}

// Finds or creates the bookmark for the file, then brings its stamps, its MIME type and this
// program's own usage entry up to date. An empty path or an unreadable list ends the call with
// nothing written.
void PLRecentDocuments::noteDocument(const QString& path, const QString& mimeType)
{
    QDomDocument document;
    if (path.isEmpty() || !readList(document))
        return;
    // Bookmarks are compared by absolute path, so a relative path finds the entry made earlier.
    // Symbolic links aren't resolved, so a file reached through a link has an entry of its own.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString now = stamp(QDateTime::currentDateTimeUtc());
    QDomElement root = document.documentElement();
    QDomElement bookmark;
    for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull(); b = b.nextSiblingElement(QStringLiteral("bookmark")))
        if (localPath(b) == absolute) {
            bookmark = b;
            break;
        }
    // The latest use goes last, so that uses within one clock tick keep their order.
    if (!bookmark.isNull())
        root.appendChild(bookmark);
    if (bookmark.isNull()) {
        bookmark = root.appendChild(document.createElement(QStringLiteral("bookmark"))).toElement();
        bookmark.setAttribute(QStringLiteral("href"), QString::fromLatin1(QUrl::fromLocalFile(absolute).toEncoded()));
        bookmark.setAttribute(QStringLiteral("added"), now);
    }
    bookmark.setAttribute(QStringLiteral("modified"), now);
    bookmark.setAttribute(QStringLiteral("visited"), now);
    QDomElement meta = metadata(&document, bookmark);
    ensureChild(document, meta, QStringLiteral("mime:mime-type")).setAttribute(QStringLiteral("type"), mimeType);
    QDomElement application = ownApplication(bookmark);
    if (application.isNull()) {
        QDomElement applications = ensureChild(document, meta, QStringLiteral("bookmark:applications"));
        application = applications.appendChild(document.createElement(QStringLiteral("bookmark:application"))).toElement();
        application.setAttribute(QStringLiteral("name"), ApplicationName);
        application.setAttribute(QStringLiteral("exec"), QStringLiteral("'%1 %u'").arg(ApplicationName));
        // Starting at 0 lets the common increment below bring a new entry to 1.
        application.setAttribute(QStringLiteral("count"), 0);
    }
    // documents() sorts by this stamp rather than the bookmark's own, which other programs may
    // also move when they use the file.
    application.setAttribute(QStringLiteral("modified"), now);
    application.setAttribute(QStringLiteral("count"), application.attribute(QStringLiteral("count")).toInt() + 1);
    writeList(document);
}

QStringList PLRecentDocuments::documents(int limit)
{
    QDomDocument document;
    if (!readList(document))
        return {};
    QList<std::pair<QDateTime, QString>> used;
    const QDomElement root = document.documentElement();
    for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull(); b = b.nextSiblingElement(QStringLiteral("bookmark"))) {
        const QDomElement application = ownApplication(b);
        const QString path = localPath(b);
        // Files that other programs alone used, places that aren't local and files no longer on
        // disk are left out of the result, but their bookmarks stay in the list.
        if (application.isNull() || path.isEmpty() || !QFileInfo::exists(path))
            continue;
        used.append({readStamp(application.attribute(QStringLiteral("modified"))), path});
    }
    // The latest first; of two at the same moment, the one further down the list.
    std::reverse(used.begin(), used.end());
    // Reversing first and sorting stably settles ties. With A and B both at 10:00 and C at 09:00
    // in file order, the reversal gives C, B, A and the sort B, A, C.
    std::stable_sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList paths;
    for (const auto& entry : std::as_const(used)) {
        // The limit is applied after sorting and filtering, so missing files don't use up places.
        if (paths.size() >= limit)
            break;
        paths.append(entry.second);
    }
    return paths;
}

void PLRecentDocuments::clear()
{
    QDomDocument document;
    if (!readList(document))
        return;
    QDomElement root = document.documentElement();
    bool changed = false;
    for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull();) {
        // Fetched before any removal, because a bookmark taken out of the tree no longer has a
        // next sibling.
        const QDomElement next = b.nextSiblingElement(QStringLiteral("bookmark"));
        QDomElement application = ownApplication(b);
        if (!application.isNull()) {
            // Just our own entry is taken out at first, so a bookmark that another program also
            // lists survives with that program's data.
            QDomNode applications = application.parentNode();
            applications.removeChild(application);
            // A file no other program used leaves the list with us.
            if (applications.firstChildElement(QStringLiteral("bookmark:application")).isNull())
                root.removeChild(b);
            changed = true;
        }
        b = next;
    }
    // Without an entry of ours the shared file isn't rewritten.
    if (changed)
        writeList(document);
}

void PLRecentDocuments::fillMenu(QMenu* menu, const std::function<void(const QString&)>& open)
{
    menu->clear();
    const QStringList paths = documents();
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        QString name = QFileInfo(path).fileName();
        // Qt reads a single & in a menu text as the mark of a shortcut key, so "R&D" must become
        // "R&&D" to show as written.
        name.replace(u'&', QStringLiteral("&&"));
        // The first nine items get the digits 1 to 9 as shortcut keys, and later ones show the
        // bare name. The name is inserted last, so a "%1" inside it isn't taken for a placeholder.
        QAction* item = menu->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(name) : name);
        item->setToolTip(path);
        item->setStatusTip(path);
        item->setData(path);
        // The path and the function are captured by copy, since both locals are gone when the item
        // is chosen. With the menu as context, the connection ends when the menu is destroyed.
        QObject::connect(item, &QAction::triggered, menu, [open, path] { open(path); });
    }
    menu->addSeparator();
    QAction* clearItem = menu->addAction(PLLocalizedString(QStringLiteral("&Clear Menu")));
    clearItem->setObjectName(QStringLiteral("clearRecentDocuments"));
    QObject::connect(clearItem, &QAction::triggered, menu, [menu] {
        clear();
        // The old items stay in the menu until the next fillMenu(); disabling its action keeps
        // them out of reach meanwhile.
        menu->menuAction()->setEnabled(false);
    });
    menu->setToolTipsVisible(true);
    // The clear item is added even to an empty list, so the paths decide here and not the number
    // of items.
    menu->menuAction()->setEnabled(!paths.isEmpty());
}
