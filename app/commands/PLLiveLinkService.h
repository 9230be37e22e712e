#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class PLLiveLink;
class PLLiveLinkClient;

// Live-edit links to graphics that other programs own: a graphic pasted with link data can
// be opened again in its program, which sends each edit back. The desktop has no such
// service here; the program's own one says so, and tests put a stand-in in its place.
class PLLiveLinkService {
public:
    // The clipboard type under which a program offers link data (a binary property list)
    // beside the picture it copies.
    static inline const QString PasteboardType = QStringLiteral("application/x-linkback");

    virtual ~PLLiveLinkService() = default;

    // The one in use: the one set, else the program's own.
    static PLLiveLinkService& shared();
    // Not owned; nullptr goes back to the program's own.
    static void setShared(PLLiveLinkService* service);

    // Whether links can be opened at all.
    virtual bool isAvailable() const = 0;
    // Opens a link for the data that came with a graphic; the client hears of edits and of
    // the close. Null when no link could be opened.
    virtual std::shared_ptr<PLLiveLink> editLinkData(const QVariant& data, const QString& sourceName,
                                                     PLLiveLinkClient* client, const QString& itemKey) = 0;
    // A fresh key for each link opened.
    virtual QString uniqueItemKey();
    // The edit command's title for one graphic's data, for several, and for none.
    virtual QString editMenuTitle(const QVariant& data) const;
    virtual QString editMultipleMenuTitle() const;
    virtual QString editNoneMenuTitle() const;
};
