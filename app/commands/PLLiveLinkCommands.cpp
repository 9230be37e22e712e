/*
 * Opens edit links for selected graphics and puts the pictures that come back into the workbook.
 * An object under the document holds a list that pairs a link with its graphic, and it is also the
 * client the service reports to. Opening a link adds a pair, an edit sent back swaps the graphic
 * and pairs the link with the new one, and a close drops the pair. The link pointer is the key for
 * lookups, so an edit from a link not in the list is ignored.
 */
#include "PLLiveLinkCommands.h"

#include "PLAlert.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLGraphicCommands.h"
#include "PLLiveLink.h"
#include "PLLiveLinkService.h"
#include "PLLocalizedFormat.h"
#include "PropertyListData.h"
#include "TSDocument.h"
#include "TSGraphicObject.h"
#include "TSPasteboard.h"
#include "TSSheet.h"
#include "UndoManager.h"

using V = PLMenuValidation;

// The constructor makes the document the parent, so the next call finds this object through
// existing, and Qt deletes it with the document. The document must not be null here, though
// existing accepts null.
PLLiveLinkCommands* PLLiveLinkCommands::of(PLDocument* document)
{
    if (PLLiveLinkCommands* found = existing(document))
        return found;
    return new PLLiveLinkCommands(document);
}

PLLiveLinkCommands* PLLiveLinkCommands::existing(PLDocument* document)
{
    return document ? document->findChild<PLLiveLinkCommands*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

PLLiveLinkCommands::PLLiveLinkCommands(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
}

PLLiveLinkCommands::~PLLiveLinkCommands()
{
    closeAllLinks();
}

void PLLiveLinkCommands::addLink(const std::shared_ptr<PLLiveLink>& link, TSGraphicObject* graphic)
{
    m_links.append({link, Ref<TSGraphicObject>(graphic)});
}

TSGraphicObject* PLLiveLinkCommands::objectForLink(const PLLiveLink* link) const
{
    for (const Entry& entry : m_links)
        if (entry.link.get() == link)
            return entry.object.get();
    return nullptr;
}

void PLLiveLinkCommands::removeLink(const PLLiveLink* link)
{
    for (qsizetype i = 0; i < m_links.size(); ++i)
        if (m_links[i].link.get() == link) {
            m_links.removeAt(i);
            return;
        }
}

void PLLiveLinkCommands::closeAllLinks()
{
    // A program may answer the close by closing back: the list is emptied first.
    const QList<Entry> links = std::exchange(m_links, {});
    // The local list still shares ownership of the links during the loop, and a linkDidClose that
    // comes back meanwhile finds nothing to remove.
    for (const Entry& entry : links)
        entry.link->closeLink();
}

void PLLiveLinkCommands::linkDidClose(PLLiveLink* link)
{
    removeLink(link);
}

void PLLiveLinkCommands::editLinkBackItem(PLDocument* document)
{
    PLEditView* view = document->editView();
    if (!view || !view->sheet())
        return;
    PLLiveLinkService& service = PLLiveLinkService::shared();
    if (!service.isAvailable()) {
        PLAlert::Content content;
        content.warning = true;
        content.message = PLLocalizedString(QStringLiteral("Live links are not available here."));
        content.informativeText = PLLocalizedString(
            QStringLiteral("This desktop has no service that opens a graphic in the program it came from."));
        PLAlert::show(document->mainWindow(), content, {});
        return;
    }
    PLLiveLinkCommands* links = of(document);
    for (const Ref<TSGraphicObject>& graphic : view->selectedGraphics()) {
        const QVariant data = graphic->userData().value(UserDataKey);
        if (!data.isValid())
            continue;
        if (std::shared_ptr<PLLiveLink> link = service.editLinkData(data, PLLocalizedString(QStringLiteral("Graphic")), links,
                                                                    service.uniqueItemKey()))
            links->addLink(link, graphic.get());
    }
}

void PLLiveLinkCommands::linkServerDidSendEdit(PLLiveLink* link)
{
    TSGraphicObject* old = objectForLink(link);
    TSDocument* model = m_document->document();
    // Ignored without a word when the graphic has gone from the workbook since.
    TSSheet* sheet = old && model ? model->sheetForGraphicObject(old) : nullptr;
    TSPasteboard* pasteboard = sheet ? link->pasteboard() : nullptr;
    if (!pasteboard)
        return;
    const QString type = pasteboard->availableTypeFromArray({TSPasteboard::PDFType, TSPasteboard::TIFFType});
    const QByteArray data = type.isNull() ? QByteArray() : pasteboard->dataForType(type);
    if (data.isEmpty())
        return;
    // A reference of its own keeps the old graphic alive while it leaves the sheet and the link
    // list.
    Ref<TSGraphicObject> replaced(old);
    std::shared_ptr<PLLiveLink> kept;
    // A second owner of the link is needed, because removeLink below drops the list's share before
    // addLink records the link again.
    for (const Entry& entry : std::as_const(m_links))
        if (entry.link.get() == link)
            kept = entry.link;
    m_document->perform([&] {
        QVariant linkData;
        if (pasteboard->hasType(PLLiveLinkService::PasteboardType))
            linkData = PropertyListData::valueFromData(pasteboard->dataForType(PLLiveLinkService::PasteboardType));
        // The new picture takes the old one's place and its own natural size.
        Ref<TSGraphicObject> graphic = PLGraphicCommands::graphicObjectWithData(
            m_document, data, QStringLiteral("pasteboardData"), TSSizeF::fromQt(replaced->page()),
            TSPointF::fromQt(replaced->frame().topLeft()));
        // Nothing has been replaced yet at this point, so data that yields no graphic leaves the
        // old one and its link as they were, ready for a further edit.
        if (!graphic)
            return;
        if (m_document->currentSheet() != sheet)
            m_document->setCurrentSheet(sheet);
        m_document->runGraphic(QString(), [&](PLEditView* view) {
            PLGraphicCommands::removeGraphicObject(replaced.get(), sheet);
            PLGraphicCommands::insertGraphicObjects(m_document, {graphic}, sheet);
            PLGraphicCommands::selectGraphicObjects(m_document, {graphic}, view, false);
        });
        if (linkData.isValid())
            graphic->setUserData({{UserDataKey, linkData}});
        // The next edit must replace the new graphic, not the one just taken out, so the link is
        // paired again. The pair moves to the end of the list.
        removeLink(link);
        addLink(kept, graphic.get());
        if (linkData.isValid())
            m_document->nameUndoStep(PLLiveLinkService::shared().editMenuTitle(linkData));
    });
}

void PLLiveLinkCommands::registerCommands(PLCommandRegistry& registry)
{
    // Only while graphics are selected, and titled by those that carry link data.
    registry.add("editLinkBackItem", [](const V& v, bool) -> std::optional<V::Item> {
        const V::State& s = v.state();
        const PLLiveLinkService& service = PLLiveLinkService::shared();
        // The choice is made without asking isAvailable, so the command can be picked on a desktop
        // without the service, and editLinkBackItem then explains with its alert.
        if (s.cell || s.graphics == 0 || s.liveLinkGraphics == 0)
            return V::titled(false, service.editNoneMenuTitle());
        // With one linked graphic among three selected, that graphic's own data gives the title;
        // from two linked ones on, the plural title is used.
        return V::titled(true, s.liveLinkGraphics == 1 ? service.editMenuTitle(s.liveLinkData) : service.editMultipleMenuTitle());
    }, editLinkBackItem);
}
