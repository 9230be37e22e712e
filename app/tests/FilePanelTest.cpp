/*
 * Drives the open and save dialogs through their real Qt widgets and checks which paths reach the
 * completion callback. The fixture lays out a folder with a package directory, a plain directory
 * and a file; a test then shows a panel on a new document window, types a name or picks an item,
 * and pumps events until the callback has stored its result in an optional. The optional keeps
 * "not called yet" apart from "called with nothing", which is what a rejected dialog delivers.
 * Tests that loop over cases flush deferred deletions and close the documents before the next
 * panel goes up.
 */
#include "AppTestSupport.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>

namespace {

// The real open dialog, shown over a document window, in a folder holding a workbook
// package, a plain folder and a file.
class FilePanelTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // With an empty answerer runOpenPanel shows the real dialog, which openPanel then looks up
        // among the window's children.
        PLFilePanel::setOpenAnswererForTesting({});
        // mkpath creates Book.plenar on the way to Resources, so on disk the package is a
        // directory like Folder and differs from it by its name and contents.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Book.plenar/Resources")));
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Folder")));
        QFile file(folder.filePath(QStringLiteral("Sales.csv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The local QFile closes when SetUp returns, which flushes these bytes before a test body
        // runs.
        file.write("1,2\n");
    }

    // Shows the panel on a new document and returns the dialog, or null when the window has no
    // child of that name, so callers assert on the result. The callback stores into the member
    // chosen, so the fixture has to outlive the dialog.
    QFileDialog* openPanel()
    {
        window = newShownDocument(640, 480)->mainWindow();
        PLFilePanel::runOpenPanel(window, [this](const QStringList& paths) { chosen = paths; });
        auto* dialog = window->findChild<QFileDialog*>(QStringLiteral("openPanel"));
        if (dialog) {
            // Names typed without a path resolve against the dialog's directory, so it has to
            // point at the test folder, and the change has to be processed, before anything is
            // typed.
            dialog->setDirectory(folder.path());
            QCoreApplication::processEvents();
        }
        return dialog;
    }

    // fileNameEdit is the object name Qt's own widget dialog gives its name field; a native
    // platform dialog has no such child and the lookup would return null.
    static QLineEdit* nameField(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    static QPushButton* openButton(QFileDialog* dialog)
    {
        auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        return box ? box->button(QDialogButtonBox::Open) : nullptr;
    }

    QWidget* window = nullptr;
    std::optional<QStringList> chosen;
};

} // namespace

// A package is a directory, which a file dialog would normally walk into. Here it has to come back
// as the chosen path, whether it is named alone, by full path or beside a file, and whether Return
// or the Open button confirms it.
TEST_F(FilePanelTest, APackageTypedOrSelectedOpensInsteadOfBeingEntered)
{
    struct Case {
        const char* what;
        QString typed;
        bool pressOpen; // the Open button, else Return in the name field
        QStringList expected;
    };
    const QString package = folder.filePath(QStringLiteral("Book.plenar"));
    const QString csv = folder.filePath(QStringLiteral("Sales.csv"));
    // The case with two names uses the quoted form in which a QFileDialog name field lists several
    // files, so one text yields two expected paths.
    const Case cases[] = {
        {"the name typed, Return", QStringLiteral("Book.plenar"), false, {package}},
        {"the name typed, Open", QStringLiteral("Book.plenar"), true, {package}},
        {"the whole path typed", package, false, {package}},
        {"a package and a file together", QStringLiteral("\"Book.plenar\" \"Sales.csv\""), true, {package, csv}},
        {"a plain file", QStringLiteral("Sales.csv"), false, {csv}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset the wait below would be satisfied at once by the list left from the
        // previous case.
        chosen.reset();
        QFileDialog* dialog = openPanel();
        ASSERT_NE(dialog, nullptr);
        QLineEdit* name = nameField(dialog);
        ASSERT_NE(name, nullptr);
        name->setText(c.typed);
        if (c.pressOpen) {
            QPushButton* open = openButton(dialog);
            ASSERT_NE(open, nullptr);
            open->click();
        } else {
            QTest::keyClick(name, Qt::Key_Return);
        }
        ASSERT_TRUE(waitFor([&] { return chosen.has_value(); }));
        QStringList got = *chosen;
        // Both lists are sorted, so the order in which the dialog reports a package and a file
        // does not matter.
        got.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(got, expected);
        // Carries out pending deleteLater calls now, since the test body does not return to an
        // event loop between cases. It comes before the documents close, while the dialog's window
        // is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeAllDocuments();
    }
}

// The counterpart to the package cases: Return on a plain folder changes the dialog's directory
// and reports nothing, so the special handling must not catch ordinary directories.
TEST_F(FilePanelTest, APlainFolderIsStillEntered)
{
    QFileDialog* dialog = openPanel();
    ASSERT_NE(dialog, nullptr);
    nameField(dialog)->setText(QStringLiteral("Folder"));
    QTest::keyClick(nameField(dialog), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(chosen.has_value());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(folder.filePath(QStringLiteral("Folder"))).absolutePath());
    // Rejecting still runs the callback, with an empty list; the value checked below is therefore
    // present but empty.
    dialog->reject();
    ASSERT_TRUE(waitFor([&] { return chosen.has_value(); }));
    EXPECT_TRUE(chosen->isEmpty());
}

// Save As onto a workbook package, typed or entered: after the question it replaces that
// package, never saving inside it; Cancel there leaves the dialog up, and a new name saves
// as before.
TEST_F(FilePanelTest, SavingOntoAPackageReplacesItAfterTheQuestion)
{
    PLFilePanel::setSaveAnswererForTesting({});
    const QString package = folder.filePath(QStringLiteral("Book.plenar"));
    struct Case {
        const char* what;
        QString typed;      // empty: the package is entered as a double click enters it
        // Other is the answer that replaces and Default the one that cancels, as the expected
        // paths show. The new name raises no question, so its answer goes unused.
        int answer;
        QString expected;   // the completion's path; null while the dialog stays
    };
    // "Book" has to gain its extension and hit the existing package, and "Book.plenar/Book.plenar"
    // has to resolve to the outer package instead of a path inside it. "Other" gains the extension
    // too but meets nothing on disk.
    const Case cases[] = {
        {"the name typed, Replace", QStringLiteral("Book.plenar"), PLAlert::Other, package},
        {"the name without extension", QStringLiteral("Book"), PLAlert::Other, package},
        {"a name inside the package", QStringLiteral("Book.plenar/Book.plenar"), PLAlert::Other, package},
        {"entered, Replace", QString(), PLAlert::Other, package},
        {"the name typed, Cancel", QStringLiteral("Book.plenar"), PLAlert::Default, QString()},
        {"a new name", QStringLiteral("Other"), PLAlert::Default, folder.filePath(QStringLiteral("Other.plenar"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<QString> saved;
        // Cleared so that the first alert and the count checked below belong to this case.
        alerts.clear();
        alertAnswer = c.answer;
        window = newShownDocument(640, 480)->mainWindow();
        PLFilePanel::runSavePanel(window, folder.filePath(QStringLiteral("Untitled.plenar")), [&saved](const QString& path) { saved = path; });
        auto* dialog = window->findChild<QFileDialog*>(QStringLiteral("savePanel"));
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(folder.path());
        QCoreApplication::processEvents();
        if (c.typed.isEmpty()) {
            // The package chosen in the list, once the folder has been listed.
            // The list or the detail view, whichever the dialog shows.
            QAbstractItemView* list = nullptr;
            // The dialog holds both views under these Qt object names and shows one at a time, so
            // visibility decides which one to use.
            for (const char* name : {"listView", "treeView"})
                if (auto* view = dialog->findChild<QAbstractItemView*>(QString::fromLatin1(name)); view && view->isVisible())
                    list = view;
            ASSERT_NE(list, nullptr);
            QModelIndex item;
            // The file model fills in asynchronously. While the folder has no rows the loop finds
            // nothing, the index stays invalid and the wait tries again.
            ASSERT_TRUE(waitFor([&] {
                for (int row = 0; list->model() && row < list->model()->rowCount(list->rootIndex()); ++row)
                    if (list->model()->index(row, 0, list->rootIndex()).data().toString() == QStringLiteral("Book.plenar"))
                        item = list->model()->index(row, 0, list->rootIndex());
                return item.isValid();
            }));
            // What a double click (or Return) on the item sends.
            emit list->activated(item);

        } else {
            nameField(dialog)->setText(c.typed);
            QTest::keyClick(nameField(dialog), Qt::Key_Return);
        }
        // True for a null expected path as well, so the cancelled case is also required to raise
        // the question.
        const bool asks = c.expected != folder.filePath(QStringLiteral("Other.plenar"));
        if (asks) {
            ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
            EXPECT_EQ(alerts.first(), QStringLiteral("“Book.plenar” already exists. Do you want to replace it?"));
        }
        if (c.expected.isNull()) {
            // That something does not happen cannot be waited for, so a few rounds of events give
            // a wrong completion or a closing dialog the chance to show.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            EXPECT_FALSE(saved.has_value());
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(folder.path()).absolutePath()) << "not walked into";
            dialog->reject();
            ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
            EXPECT_TRUE(saved->isEmpty());
        } else {
            ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
            EXPECT_EQ(QFileInfo(*saved).absoluteFilePath(), QFileInfo(c.expected).absoluteFilePath());
            // One alert for a replacement rules out a second question for the same save; a new
            // name must raise none.
            EXPECT_EQ(alerts.size(), asks ? 1 : 0);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeAllDocuments();
    }
}

// The save dialog's button says Open while a plain folder is chosen, which it walks into,
// but Save for a workbook package, typed or chosen in the list, which it saves onto.
TEST_F(FilePanelTest, TheSaveButtonSaysSaveForAPackage)
{
    PLFilePanel::setSaveAnswererForTesting({});
    window = newShownDocument(640, 480)->mainWindow();
    // The callback writes to this local by reference, which is why the test rejects the dialog and
    // waits for the callback before it returns.
    std::optional<QString> saved;
    PLFilePanel::runSavePanel(window, folder.filePath(QStringLiteral("Untitled.plenar")), [&saved](const QString& path) { saved = path; });
    auto* dialog = window->findChild<QFileDialog*>(QStringLiteral("savePanel"));
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(folder.path());
    QCoreApplication::processEvents();
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* button = box ? box->button(QDialogButtonBox::Save) : nullptr;
    ASSERT_NE(button, nullptr);
    // Pumps events first so that a label changed through the event queue is up to date, then drops
    // the mnemonic marker: "&Save" compares as "Save". The removal works on a copy of the text.
    const auto label = [&] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return button->text().remove(u'&');
    };
    // Book.plenar comes first and again last, so the label is also checked on returning to a
    // package from a new name and from a path inside the package.
    const struct {
        const char* typed;
        const char* label;
    } typed[]{{"Book.plenar", "Save"}, {"New", "Save"}, {"Book.plenar/Book.plenar", "Save"}, {"Book.plenar", "Save"}};
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed);
        nameField(dialog)->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(label(), QString::fromUtf8(c.label));
    }

    // Chosen in the list, once the folder has been listed: a click on the item.
    QAbstractItemView* list = nullptr;
    for (const char* name : {"listView", "treeView"})
        if (auto* view = dialog->findChild<QAbstractItemView*>(QString::fromLatin1(name)); view && view->isVisible())
            list = view;
    ASSERT_NE(list, nullptr);
    // Gives an invalid index when the wait runs out, so the caller has to check it before using
    // it.
    const auto itemNamed = [&](const QString& name) {
        QModelIndex item;
        waitFor([&] {
            for (int row = 0; list->model() && row < list->model()->rowCount(list->rootIndex()); ++row)
                if (list->model()->index(row, 0, list->rootIndex()).data().toString() == name)
                    item = list->model()->index(row, 0, list->rootIndex());
            return item.isValid();
        });
        return item;
    };
    // The folder goes first so that the label really turns to Open; the package then has to turn
    // it back.
    for (const auto& [name, expected] : {std::pair{"Folder", "Open"}, std::pair{"Book.plenar", "Save"}}) {
        SCOPED_TRACE(name);
        const QModelIndex item = itemNamed(QString::fromUtf8(name));
        ASSERT_TRUE(item.isValid());
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // view itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        EXPECT_EQ(label(), QString::fromUtf8(expected));
    }
    dialog->reject();
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_TRUE(saved->isEmpty());
}
