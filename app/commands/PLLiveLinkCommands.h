#pragma once

#include "PLLiveLinkClient.h"
#include "RefCounted.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class PLCommandRegistry;
class PLDocument;
class PLLiveLink;
class TSGraphicObject;

// A document's live links: the links opened for its graphics that carry live-link data,
// each with the graphic it edits, and the edit command. An edit sent back replaces the
// graphic in place as one undoable step. One per document, made on first use; the links it
// still holds are closed when the document goes.
class PLLiveLinkCommands : public QObject, public PLLiveLinkClient {
    Q_OBJECT
public:
    // The graphic user-data key of the link data a paste keeps.
    static inline const QString UserDataKey = QStringLiteral("LinkBackData");

    static PLLiveLinkCommands* of(PLDocument* document);
    static PLLiveLinkCommands* existing(PLDocument* document);
    static void registerCommands(PLCommandRegistry& registry);
    ~PLLiveLinkCommands() override;

    // Opens a link for every selected graphic that carries link data; where the desktop has
    // no live-link service, says so.
    static void editLinkBackItem(PLDocument* document);

    // --- The open links, in the order they were recorded
    void addLink(const std::shared_ptr<PLLiveLink>& link, TSGraphicObject* graphic);
    TSGraphicObject* objectForLink(const PLLiveLink* link) const;
    void removeLink(const PLLiveLink* link);
    void closeAllLinks();
    int linkCount() const { return int(m_links.size()); }

    void linkServerDidSendEdit(PLLiveLink* link) override;
    void linkDidClose(PLLiveLink* link) override;

private:
    explicit PLLiveLinkCommands(PLDocument* document);
    struct Entry {
        std::shared_ptr<PLLiveLink> link;
        Ref<TSGraphicObject> object;
    };
    PLDocument* m_document;
    QList<Entry> m_links;
};
