/*
 * Checks the list of recently used documents, which lives in an XML file that several programs
 * share. Each test starts with a list file in its own folder that holds one foreign entry, for
 * Notes.txt. Saving, opening, noting and clearing then change the list. The result is read in two
 * ways: through PLRecentDocuments, which gives the application's own documents, and by parsing the
 * XML, which shows whether the foreign entry is still as it was.
 */
#include "AppTestSupport.h"

#include "PLRecentDocuments.h"

#include <QAction>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {

// The desktop's recently-used list in a folder of the test's own, with an entry another
// program made, which must come through every change untouched.
class RecentDocumentsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Comes before listPath(), as the file at that path is opened for writing below and loses
        // its former content.
        redirect("XDG_DATA_HOME", QStringLiteral("data"));
        notes = folder.filePath(QStringLiteral("Notes.txt"));
        // The text file has to exist, since documents() leaves out entries whose file is gone and
        // a later test expects this one in the menu.
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("notes\n");
        text.close();
        QFile list(PLRecentDocuments::listPath());
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // arg() fills in %1 alone: the %u of the exec attribute has no digit after it and stays as
        // it is. The path goes in as an encoded file URL, so a space in it becomes %20.
        list.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="%1" added="2024-03-01T09:00:00.000000Z" modified="2024-03-01T09:00:00.000000Z" visited="2024-03-01T09:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/plain"/>
        <bookmark:applications>
          <bookmark:application name="gedit" exec="&apos;gedit %u&apos;" modified="2024-03-01T09:00:00.000000Z" count="3"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)").arg(QString::fromLatin1(QUrl::fromLocalFile(notes).toEncoded())).toUtf8());
    }

    // A saved workbook in the test's folder.
    QString workbook(const QString& name)
    {
        const QString path = folder.filePath(name);
        PLDocument* document = PLDocumentRegistry::shared().newDocument();
        saveAnswer = path;
        // Empty until the completion has run, so the wait ends on failure as well as on success.
        std::optional<bool> saved;
        document->saveDocumentWithCompletion([&saved](bool ok) { saved = ok; });
        EXPECT_TRUE(waitFor([&] { return saved.has_value(); }));
        closeAllDocuments();
        return path;
    }

    // The other program's entry as it stands in the list now: its file, its application line.
    std::pair<QString, QString> geditEntry() const
    {
        QFile list(PLRecentDocuments::listPath());
        EXPECT_TRUE(list.open(QIODevice::ReadOnly));
        QDomDocument document;
        EXPECT_TRUE(document.setContent(list.readAll()));
        const QDomNodeList applications = document.elementsByTagName(QStringLiteral("bookmark:application"));
        for (int i = 0; i < applications.size(); ++i) {
            const QDomElement a = applications.at(i).toElement();
            if (a.attribute(QStringLiteral("name")) == QLatin1String("gedit")) {
                // Up from the application through bookmark:applications, metadata and info to the
                // bookmark, which carries the href.
                const QDomElement bookmark = a.parentNode().parentNode().parentNode().parentNode().toElement();
                return {QUrl(bookmark.attribute(QStringLiteral("href"))).toLocalFile(),
                        a.attribute(QStringLiteral("exec")) + u'|' + a.attribute(QStringLiteral("modified")) + u'|' + a.attribute(QStringLiteral("count"))};
            }
        }
        return {};
    }

    QString notes;
};

// Only the second half is compared; the path differs from run to run and comes from the fixture.
const std::pair<QString, QString> GeditLine = {QString(), QStringLiteral("'gedit %u'|2024-03-01T09:00:00.000000Z|3")};

} // namespace

TEST_F(RecentDocumentsTest, OpenedAndSavedDocumentsAreListedLatestFirstBesideOtherProgramsEntries)
{
    const QString first = workbook(QStringLiteral("First.plenar"));
    const QString second = workbook(QStringLiteral("Second.plenar"));
    EXPECT_EQ(PLRecentDocuments::documents(), (QStringList{second, first}));

    // Opening the first again puts it on top; a file only another program used is not ours.
    ASSERT_TRUE(PLDocumentRegistry::shared().openDocumentWithContentsOfURL(first, true, nullptr));
    EXPECT_EQ(PLRecentDocuments::documents(), (QStringList{first, second}));
    EXPECT_EQ(geditEntry(), (std::pair{notes, GeditLine.second}));

    // A file that is gone is not offered; the limit keeps the latest.
    ASSERT_TRUE(QDir(second).removeRecursively());
    EXPECT_EQ(PLRecentDocuments::documents(), QStringList{first});
    // Makes the books 0 to MenuLimit + 1, two more than fit, so the last one made has the number
    // MenuLimit + 1 and must come first.
    for (int i = 0; i < PLRecentDocuments::MenuLimit + 2; ++i)
        workbook(QStringLiteral("Book %1.plenar").arg(i));
    const QStringList many = PLRecentDocuments::documents();
    ASSERT_EQ(many.size(), PLRecentDocuments::MenuLimit);
    EXPECT_EQ(many.first(), folder.filePath(QStringLiteral("Book %1.plenar").arg(PLRecentDocuments::MenuLimit + 1)));
}

TEST_F(RecentDocumentsTest, FileOpenRecentOpensAnEntryAndClearMenuLeavesOtherProgramsTheirs)
{
    // The ampersand tests the titles: a menu takes a single one as the mark of a shortcut key, so
    // it has to be doubled to show.
    const QString book = workbook(QStringLiteral("Budget & Plan.plenar"));
    // The file another program used, noted by Plenar too.
    PLRecentDocuments::noteDocument(notes, QStringLiteral("text/plain"));

    PLDocument* shown = newShownDocument(640, 480);
    QMenu* file = shown->mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    QMenu* recent = shown->mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("openRecentMenu"));
    ASSERT_TRUE(file && recent);
    emit file->aboutToShow();
    EXPECT_TRUE(recent->menuAction()->isEnabled());
    QStringList titles;
    for (QAction* item : recent->actions())
        if (!item->isSeparator())
            titles.append(item->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&1 Notes.txt"), QStringLiteral("&2 Budget && Plan.plenar"), QStringLiteral("&Clear Menu")}));

    // Index 1 is the workbook, since Notes.txt was noted after it and stands first.
    recent->actions().at(1)->trigger();
    PLDocument* opened = PLDocumentRegistry::shared().documentForPath(book);
    ASSERT_NE(opened, nullptr);

    recent->findChild<QAction*>(QStringLiteral("clearRecentDocuments"))->trigger();
    EXPECT_TRUE(PLRecentDocuments::documents().isEmpty());
    EXPECT_FALSE(recent->menuAction()->isEnabled());
    // Notes.txt was listed for both programs: clearing takes it off this application's list, but
    // gedit's line has to remain.
    EXPECT_EQ(geditEntry(), (std::pair{notes, GeditLine.second}));
    emit file->aboutToShow();
    EXPECT_FALSE(recent->menuAction()->isEnabled());
}

TEST_F(RecentDocumentsTest, AListThatDoesNotReadIsLeftAlone)
{
    QFile list(PLRecentDocuments::listPath());
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Ends inside a tag, so it cannot be parsed as XML; rewriting the file from an empty list
    // would wipe entries that belong to others.
    list.write("<xbel><bookmark");
    list.close();
    PLRecentDocuments::noteDocument(notes, QStringLiteral("text/plain"));
    EXPECT_TRUE(PLRecentDocuments::documents().isEmpty());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("<xbel><bookmark"));
}
