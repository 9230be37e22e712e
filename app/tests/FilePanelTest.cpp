#include "AppTestSupport.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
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
        PLFilePanel::setOpenAnswererForTesting({});
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Book.plenar/Resources")));
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Folder")));
        QFile file(folder.filePath(QStringLiteral("Sales.csv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1,2\n");
    }

    QFileDialog* openPanel()
    {
        window = newShownDocument(640, 480)->mainWindow();
        PLFilePanel::runOpenPanel(window, [this](const QStringList& paths) { chosen = paths; });
        auto* dialog = window->findChild<QFileDialog*>(QStringLiteral("openPanel"));
        if (dialog) {
            dialog->setDirectory(folder.path());
            QCoreApplication::processEvents();
        }
        return dialog;
    }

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
    const Case cases[] = {
        {"the name typed, Return", QStringLiteral("Book.plenar"), false, {package}},
        {"the name typed, Open", QStringLiteral("Book.plenar"), true, {package}},
        {"the whole path typed", package, false, {package}},
        {"a package and a file together", QStringLiteral("\"Book.plenar\" \"Sales.csv\""), true, {package, csv}},
        {"a plain file", QStringLiteral("Sales.csv"), false, {csv}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
        got.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(got, expected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeAllDocuments();
    }
}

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
    dialog->reject();
    ASSERT_TRUE(waitFor([&] { return chosen.has_value(); }));
    EXPECT_TRUE(chosen->isEmpty());
}
