// Live links against a stand-in service: a pasted graphic with link data opens a link, an
// edit sent back replaces it in place with undo, and the program's own service says that
// there are none here.

#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLLiveLink.h"
#include "PLLiveLinkClient.h"
#include "PLLiveLinkCommands.h"
#include "PLLiveLinkService.h"
#include "PLMainMenu.h"
#include "PropertyListData.h"
#include "TSDocument.h"
#include "TSGraphicObject.h"
#include "TSGraphicView.h"
#include "TSImageObject.h"
#include "TSPasteboard.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QAction>
#include <QBuffer>
#include <QImage>

namespace {

// The picture's pixel size becomes the graphic's frame size in the tests. The bytes are PNG even
// though they are offered under the TIFF type, so the tests rely on the reader going by content.
QByteArray png(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    picture.fill(Qt::magenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// One open link with a pasteboard of its own, apart from the general one. It counts closeLink
// calls, so a test can tell a link closed by the document from one closed at the other end.
class FakeLink : public PLLiveLink {
public:
    TSPasteboard* pasteboard() override { return &board; }
    void closeLink() override { ++closes; }
    TSPasteboard board{TSPasteboard::Kind::Memory};
    int closes = 0;
};

// Opens a link for every request and remembers what it was given.
class FakeService : public PLLiveLinkService {
public:
    bool isAvailable() const override { return true; }
    std::shared_ptr<PLLiveLink> editLinkData(const QVariant& data, const QString& sourceName, PLLiveLinkClient* client,
                                             const QString& itemKey) override
    {
        auto link = std::make_shared<FakeLink>();
        // The list shares ownership of the link, so tests can still use it after the document has
        // let go of it.
        opened.append({data, sourceName, itemKey, link});
        // Only the latest client is kept, which is enough because each test opens its links from a
        // single document. The pointer is not owned.
        this->client = client;
        return link;
    }
    struct Opened {
        QVariant data;
        QString sourceName;
        QString itemKey;
        std::shared_ptr<FakeLink> link;
    };
    QList<Opened> opened;
    PLLiveLinkClient* client = nullptr;
};

class LiveLinkTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        TSPasteboard::setGeneralPasteboard(&pasteboard);
        PLLiveLinkService::setShared(&service);
        setDefault(QStringLiteral("Sheets"), 2);
        document = newShownDocument(900, 700);
        sheet = document->editView()->sheet();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        PLLiveLinkService::setShared(nullptr);
        TSPasteboard::setGeneralPasteboard(nullptr);
    }

    PLEditView* view() const { return document->editView(); }
    QAction* action(const char* command) const { return document->mainWindow()->action(QString::fromLatin1(command)); }
    // Goes the way of a real menu choice: validate, trigger, end the event. A failed check leaves
    // only this helper, so the calling test carries on.
    void choose(const char* command)
    {
        // Triggering a disabled QAction does nothing, so the enabled state has to be brought up to
        // date first.
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        ASSERT_TRUE(action(command)->isEnabled()) << command;
        action(command)->trigger();
        document->noteEventEnded();
    }
    // A picture from a live-link capable program pasted at B2.
    Ref<TSGraphicObject> pasteLinked(const QVariantMap& data)
    {
        // Picture and link data travel together in one write; the link data is what makes the
        // pasted graphic live-editable.
        pasteboard.writeItems({{TSPasteboard::TIFFType, png(40, 30)}, {PLLiveLinkService::PasteboardType, PropertyListData::binaryData(data)}});
        // Column and row count from zero, so {1, 1} is B2.
        view()->setSelectionTo({1, 1});
        choose("paste");
        // The newest graphic is last in the list. The result is null if the paste made none.
        return sheet->graphicObjects().isEmpty() ? nullptr : sheet->graphicObjects().last();
    }
    // The program sends an edit over the link.
    void sendEdit(FakeLink* link, const QByteArray& picture, const QVariantMap& data = {})
    {
        QList<TSPasteboard::Item> items{{TSPasteboard::TIFFType, picture}};
        if (!data.isEmpty())
            items.append({PLLiveLinkService::PasteboardType, PropertyListData::binaryData(data)});
        // The link's board must be filled before the client is told, because the edit is read from
        // there.
        link->board.writeItems(items);
        service.client->linkServerDidSendEdit(link);
        document->noteEventEnded();
    }

    TSPasteboard pasteboard{TSPasteboard::Kind::Memory};
    FakeService service;
    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
    const QVariantMap linkData{{QStringLiteral("sourceName"), QStringLiteral("Sketch")}, {QStringLiteral("item"), 1}};
};

} // namespace

TEST_F(LiveLinkTest, AnEditSentBackReplacesTheGraphicInPlaceWithUndo)
{
    Ref<TSGraphicObject> pasted = pasteLinked(linkData);
    ASSERT_TRUE(pasted);
    // Set away from the default of 1.0 so that the check on the replacement can show it does not
    // inherit this setting.
    pasted->setOpacity(0.5f);
    const QPointF origin = pasted->frame().topLeft();
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_EQ(action("editLinkBackItem")->text(), QStringLiteral("Edit in Sketch"));
    choose("editLinkBackItem");
    ASSERT_EQ(service.opened.size(), 1);
    EXPECT_EQ(service.opened[0].data.toMap(), linkData);
    // The service gets "Graphic" as source name, while the menu title takes "Sketch" from the link
    // data.
    EXPECT_EQ(service.opened[0].sourceName, QStringLiteral("Graphic"));
    EXPECT_FALSE(service.opened[0].itemKey.isEmpty());
    FakeLink* link = service.opened[0].link.get();
    PLLiveLinkCommands* links = PLLiveLinkCommands::existing(document);
    ASSERT_TRUE(links);
    EXPECT_EQ(links->objectForLink(link), pasted.get());
    // The paste accounts for the single group, so opening the link must not have added another.
    const std::size_t groups = document->undoManager()->undoGroupCount();
    EXPECT_EQ(groups, 1u) << "opening a link is no step";

    // The edited picture takes the old one's place and its own size, none of its settings.
    const QVariantMap edited{{QStringLiteral("sourceName"), QStringLiteral("Sketch")}, {QStringLiteral("item"), 2}};
    sendEdit(link, png(60, 45), edited);
    ASSERT_EQ(sheet->graphicObjects().size(), 1);
    Ref<TSGraphicObject> replacement = sheet->graphicObjects()[0];
    EXPECT_NE(replacement, pasted);
    // The top left corner stays and the size comes from the new picture, so the 40 by 30 frame
    // becomes 60 by 45.
    EXPECT_EQ(replacement->frame(), QRectF(origin, QSizeF(60, 45)));
    EXPECT_EQ(replacement->page(), pasted->page());
    EXPECT_EQ(replacement->opacity(), 1.0f);
    EXPECT_EQ(replacement->userData().value(PLLiveLinkCommands::UserDataKey).toMap(), edited);
    EXPECT_EQ(view()->selectedGraphics(), (QList<Ref<TSGraphicObject>>{replacement}));
    // The link now points at the replacement, so a further edit lands on it and not on the graphic
    // that was removed.
    EXPECT_EQ(links->objectForLink(link), replacement.get());
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Edit in Sketch"));

    // Undo brings back the very same object, not a copy, and selects it again.
    document->undo();
    ASSERT_EQ(sheet->graphicObjects().size(), 1);
    EXPECT_EQ(sheet->graphicObjects()[0], pasted);
    EXPECT_EQ(view()->selectedGraphics(), (QList<Ref<TSGraphicObject>>{pasted}));
    // The link still names the graphic undo took away: its edits are ignored now.
    sendEdit(link, png(10, 10));
    EXPECT_EQ(sheet->graphicObjects()[0], pasted);
    document->redo();
    // Redo puts the linked replacement back on the sheet, which is why the next edit takes effect
    // again.
    EXPECT_EQ(sheet->graphicObjects()[0], replacement);

    // Without new link data the picture is still replaced, no longer live-editable.
    sendEdit(link, png(20, 20));
    EXPECT_TRUE(sheet->graphicObjects()[0]->userData().isEmpty());
    EXPECT_EQ(sheet->graphicObjects()[0]->frame().size(), QSizeF(20, 20));

    // A closed link is forgotten and its graphic stays.
    service.client->linkDidClose(link);
    EXPECT_EQ(links->linkCount(), 0);
    EXPECT_EQ(link->closes, 0);
}

TEST_F(LiveLinkTest, AnEditOfAGraphicOnAnotherSheetShowsThatSheet)
{
    Ref<TSGraphicObject> pasted = pasteLinked(linkData);
    choose("editLinkBackItem");
    ASSERT_EQ(service.opened.size(), 1);
    TSSheet* second = document->document()->sheetAtIndex(1);
    document->setCurrentSheet(second);
    ASSERT_EQ(document->currentSheet(), second);
    // PDF is read before TIFF; data that makes no picture changes nothing.
    FakeLink* link = service.opened[0].link.get();
    // The 5 by 5 picture is valid but is not used as a fallback once the PDF has failed, and the
    // visible sheet does not change either.
    link->board.writeItems({{TSPasteboard::PDFType, QByteArray("%PDF-1.4 broken")}, {TSPasteboard::TIFFType, png(5, 5)}});
    service.client->linkServerDidSendEdit(link);
    document->noteEventEnded();
    EXPECT_EQ(document->currentSheet(), second);
    EXPECT_EQ(sheet->graphicObjects()[0], pasted);

    // A usable edit brings the graphic's own sheet to the front, so that the replacement can be
    // selected there.
    sendEdit(link, png(8, 8));
    EXPECT_EQ(document->currentSheet(), sheet);
    ASSERT_EQ(sheet->graphicObjects().size(), 1);
    EXPECT_EQ(view()->selectedGraphics(), sheet->graphicObjects());
    // Deleted meanwhile: ignored.
    document->editView()->selectGraphics(sheet->graphicObjects());
    document->deleteForward();
    document->noteEventEnded();
    // The link still names the deleted graphic. The edit must not bring it back or add a new one.
    sendEdit(link, png(9, 9));
    EXPECT_TRUE(sheet->graphicObjects().isEmpty());
}

TEST_F(LiveLinkTest, TheItemFollowsTheSelectionAndTheDocumentClosesItsLinks)
{
    Ref<TSGraphicObject> first = pasteLinked(linkData);
    // Both graphics carry identical link data, so only the item key can tell their links apart.
    Ref<TSGraphicObject> second = pasteLinked(linkData);
    Ref<TSImageObject> plain = addImage(sheet, {300, 300, 10, 10});
    view()->selectGraphics({plain});
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_FALSE(action("editLinkBackItem")->isEnabled());
    // Without a linked graphic in the selection there is no source name to show, so the title
    // falls back to the general wording.
    EXPECT_EQ(action("editLinkBackItem")->text(), QStringLiteral("Edit Linked Graphic"));
    view()->selectGraphics({first, second, plain});
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_EQ(action("editLinkBackItem")->text(), QStringLiteral("Edit Linked Graphics"));
    choose("editLinkBackItem");
    // Three graphics are selected, but the plain image has no link data, so only two links open.
    ASSERT_EQ(service.opened.size(), 2);
    EXPECT_NE(service.opened[0].itemKey, service.opened[1].itemKey);
    // A cell clicked: no item.
    view()->unselectGraphics();
    view()->setSelectionTo({0, 0});
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_FALSE(action("editLinkBackItem")->isEnabled());

    // Holds the link beyond the document's life, so its close count can be read afterwards.
    std::shared_ptr<FakeLink> kept = service.opened[0].link;
    closeAllDocuments();
    // Closing the document closes each of its open links exactly once.
    EXPECT_EQ(kept->closes, 1);
    EXPECT_EQ(service.opened[1].link->closes, 1);
}

TEST_F(LiveLinkTest, TheProgramsOwnServiceSaysLiveLinksAreNotAvailable)
{
    Ref<TSGraphicObject> pasted = pasteLinked(linkData);
    PLLiveLinkService::setShared(nullptr);
    EXPECT_FALSE(PLLiveLinkService::shared().isAvailable());
    // The item stays enabled for a linked graphic even though the service is unavailable; the user
    // learns of it from the alert after choosing it.
    choose("editLinkBackItem");
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts[0], QStringLiteral("Live links are not available here."));
    // The refusal comes before any link bookkeeping is created for the document.
    EXPECT_EQ(PLLiveLinkCommands::existing(document), nullptr);
    EXPECT_TRUE(service.opened.isEmpty());
}
