/*
 * Checks how the program fits into a Linux desktop: its launcher entry, window icon, Qt plugins,
 * file arguments given as URIs, and the paper of new documents. The entry and plugin tests inspect
 * files on disk, while the others run program code. File arguments are tested in two stages, first
 * the conversion to a local path or a reason, then the registry that reports why opening failed.
 * Paper is tested likewise, first as a result of printer size and environment, then through a
 * sheet that takes it from the shared print settings.
 */
#include "AppTestSupport.h"

#include "PLDocument.h"
#include "PLDocumentError.h"
#include "PLDocumentRegistry.h"
#include "PLDesktopPaper.h"
#include "PrintInfo.h"
#include "TSSheet.h"
#include "PLFileArgument.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using DesktopIntegrationTest = AppTest;

// Gives an empty map if the file cannot be opened, so the tests then fail on missing values.
// Groups are not kept apart: a key repeated in a later group replaces the earlier value.
QMap<QString, QString> desktopEntry()
{
    QMap<QString, QString> keys;
    QFile file(QStringLiteral(PLENAR_SOURCE_DIR "/app/resources/org.plenar.Plenar.desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Splitting at the first '=' keeps further ones in the value. Group headings and blank
        // lines have no '=' and give -1, so the test for > 0 drops them, as it does lines with an
        // empty key.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && !line.startsWith('#'))
            keys.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return keys;
}

} // namespace

TEST_F(DesktopIntegrationTest, TheDesktopEntryAnnouncesTheStartAndOpensPackages)
{
    const QMap<QString, QString> entry = desktopEntry();
    const std::pair<const char*, const char*> expected[] = {
        {"Type", "Application"},
        {"Exec", "Plenar %U"},
        {"Icon", "org.plenar.Plenar"},
        {"StartupNotify", "true"},
        {"StartupWMClass", "Plenar"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(entry.value(QString::fromLatin1(key)), QString::fromLatin1(value)) << key;
    // MimeType is a list separated by semicolons; splitting it demands the exact type, where a
    // plain text search would also accept a longer name containing it.
    EXPECT_TRUE(entry.value(QStringLiteral("MimeType")).split(u';').contains(QStringLiteral("application/x-plenar")));
}

TEST_F(DesktopIntegrationTest, DocumentWindowsCarryTheProgramsIcon)
{
    PLDocument* document = newShownDocument(400, 300);
    const QIcon icon = document->mainWindow()->windowIcon();
    ASSERT_FALSE(icon.isNull());
    // An icon can be non-null and still have no image to draw, so a pixmap is requested too.
    EXPECT_FALSE(icon.pixmap(48, 48).isNull());
}

// What the set-up script installs for the desktops the program runs on: Wayland sessions and
// GNOME's file dialogs and colours.
TEST_F(DesktopIntegrationTest, TheWaylandAndGtkPluginsAreInstalled)
{
    // Asks the Qt library in use for its plugin folder, so the check follows whichever
    // installation the test runs with.
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const char* plugin : {"platforms/libqwayland-generic.so", "platformthemes/libqgtk3.so"})
        EXPECT_TRUE(QFileInfo::exists(plugins + u'/' + QLatin1String(plugin))) << plugin;
}

// The desktop passes URIs (%U, the recently-used list): file:// ones open as local paths,
// percent escapes decoded; other schemes are refused with a reason; plain paths stay as given.
TEST_F(DesktopIntegrationTest, FileURIsOpenAsPathsAndOtherAddressesAreRefusedWithAReason)
{
    // The less obvious rows: %C3%A9 is two UTF-8 bytes that become one é; the scheme matches in
    // any case; localhost counts as this computer but another host does not. "notes:2026.csv" has
    // a colon yet remains a file name, and %25 in a plain path is not decoded.
    const struct {
        const char* argument;
        const char* path;   // "": refused
    } cases[] = {
        {"file:///tmp/x.csv", "/tmp/x.csv"},
        {"file:///tmp/My%20Book%C3%A9.plenar", "/tmp/My Booké.plenar"},
        {"FILE:///tmp/x.csv", "/tmp/x.csv"},
        {"file://localhost/tmp/x.csv", "/tmp/x.csv"},
        {"file://otherhost/tmp/x.csv", ""},
        {"https://example.org/x.csv", ""},
        {"smb://server/share/x.csv", ""},
        {"/tmp/x.csv", "/tmp/x.csv"},
        {"relative/x.csv", "relative/x.csv"},
        {"notes:2026.csv", "notes:2026.csv"},
        {"/tmp/100%25.csv", "/tmp/100%25.csv"},
    };
    for (const auto& c : cases) {
        QString reason;
        const QString path = PLFileArgument::localPath(QString::fromUtf8(c.argument), &reason);
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.argument;
        // Exactly one of the two results may be filled: a path without a reason, or a reason
        // without a path.
        EXPECT_EQ(reason.isEmpty(), !path.isEmpty()) << c.argument;
    }
}

// The registry reads the URI's file: a file of no known format says so (it was found), a
// missing one that it is missing, a network address why it is not opened.
TEST_F(DesktopIntegrationTest, TheRegistryFindsTheFileOfAFileURI)
{
    QTemporaryDir folder;
    // The space makes the URI carry %20, so the file is found only if the escape is decoded; the
    // unknown extension then makes opening fail for its format instead.
    const QString path = folder.filePath(QStringLiteral("two words.unknown"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1,2\n");
    // Closing writes out the buffered bytes before the registry looks at the file.
    file.close();
    PLDocumentRegistry& registry = PLDocumentRegistry::shared();
    const struct {
        QString argument;
        const char* reason;
    } cases[] = {
        {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), "The file format of the document is not supported!"},
        {QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.csv"))).toString(), "There is no such file."},
        {QStringLiteral("https://example.org/x.csv"),
         "Plenar opens files on this computer only; “https://example.org/x.csv” is an address on the network."},
    };
    for (const auto& c : cases) {
        // A new error for each case, so a reason left from the previous one cannot satisfy the
        // check.
        PLDocumentError error;
        EXPECT_FALSE(registry.openDocumentWithContentsOfURL(c.argument, false, &error));
        EXPECT_EQ(error.reason, QString::fromUtf8(c.reason)) << c.argument.toStdString();
    }
}

// New documents take the default printer's paper, else the locale's paper setting.
TEST_F(DesktopIntegrationTest, NewDocumentsTakeThePrintersPaperElseTheLocales)
{
    // Sizes are in points, 72 to the inch: A4 is 210 mm / 25.4 * 72 = 595.2756 wide, and Letter is
    // 8.5 * 72 = 612.
    const QSizeF a4(595.2756, 841.8898);
    const QSizeF letter(612, 792);
    const QSizeF legal(612, 1008);
    // The rows fix the precedence: a printer's paper beats the locale, then LC_ALL beats LC_PAPER,
    // which beats LANG. A default QSizeF is invalid, so {} means no printer paper in the second
    // column and no answer in the third, as for the C locale or an empty environment.
    const struct {
        QStringList environment;
        QSizeF printer;
        QSizeF paper;   // invalid: unchanged
    } cases[] = {
        {{"LANG=de_DE.UTF-8"}, {}, a4},
        {{"LANG=en_US.UTF-8"}, {}, letter},
        {{"LANG=fr_CA.UTF-8"}, {}, letter},
        {{"LANG=en_GB.UTF-8"}, {}, a4},
        {{"LANG=ja_JP.eucJP"}, {}, a4},
        {{"LANG=sr_RS@latin"}, {}, a4},
        {{"LANG=en_US.UTF-8", "LC_PAPER=de_DE.UTF-8"}, {}, a4},
        {{"LANG=de_DE.UTF-8", "LC_PAPER=en_US.UTF-8"}, {}, letter},
        {{"LC_ALL=en_US.UTF-8", "LC_PAPER=de_DE.UTF-8"}, {}, letter},
        {{"LANG=de_DE.UTF-8"}, legal, legal},
        {{"LANG=C.UTF-8"}, {}, {}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        // Built from the row alone, so the locale of the machine running the tests has no
        // influence.
        QProcessEnvironment environment;
        for (const QString& entry : c.environment)
            environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        const QSizeF paper = PLDesktopPaper::desktopPaper(c.printer, environment);
        EXPECT_EQ(paper.isValid(), c.paper.isValid()) << c.environment.join(u' ').toStdString();
        // Sizes are compared only where one is expected; the tolerance allows for the expected
        // values being rounded to four decimals.
        if (c.paper.isValid()) {
            EXPECT_NEAR(paper.width(), c.paper.width(), 0.01) << c.environment.join(u' ').toStdString();
            EXPECT_NEAR(paper.height(), c.paper.height(), 0.01) << c.environment.join(u' ').toStdString();
        }
    }

    // A new sheet copies the shared paper; the shared settings are put back afterwards.
    Ref<PrintInfo> kept(PrintInfo::sharedPrintInfo());
    auto shared = makeRef<PrintInfo>();
    shared->setPaperSize(a4);
    PrintInfo::setSharedPrintInfo(shared.get());
    auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet"));
    // Read before the shared settings are restored and compared afterwards. A sheet without print
    // settings gives an invalid size, which fails the comparison instead of following a null
    // pointer.
    const QSizeF paper = sheet->printInfo() ? sheet->printInfo()->paperSize() : QSizeF();
    PrintInfo::setSharedPrintInfo(kept.get());
    sheet->close();
    EXPECT_EQ(paper, a4);
}
