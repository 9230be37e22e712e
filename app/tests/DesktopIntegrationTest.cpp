#include "AppTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QMap>

namespace {

using DesktopIntegrationTest = AppTest;

QMap<QString, QString> desktopEntry()
{
    QMap<QString, QString> keys;
    QFile file(QStringLiteral(PLENAR_SOURCE_DIR "/app/resources/org.plenar.Plenar.desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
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
        {"Exec", "Plenar %F"},
        {"Icon", "org.plenar.Plenar"},
        {"StartupNotify", "true"},
        {"StartupWMClass", "Plenar"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(entry.value(QString::fromLatin1(key)), QString::fromLatin1(value)) << key;
    EXPECT_TRUE(entry.value(QStringLiteral("MimeType")).split(u';').contains(QStringLiteral("application/x-plenar")));
}

TEST_F(DesktopIntegrationTest, DocumentWindowsCarryTheProgramsIcon)
{
    PLDocument* document = newShownDocument(400, 300);
    const QIcon icon = document->mainWindow()->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(48, 48).isNull());
}

// What the set-up script installs for the desktops the program runs on: Wayland sessions and
// GNOME's file dialogs and colours.
TEST_F(DesktopIntegrationTest, TheWaylandAndGtkPluginsAreInstalled)
{
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const char* plugin : {"platforms/libqwayland-generic.so", "platformthemes/libqgtk3.so"})
        EXPECT_TRUE(QFileInfo::exists(plugins + u'/' + QLatin1String(plugin))) << plugin;
}
