#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

// File > Open Recent, kept in the freedesktop list of recently used files
// ("recently-used.xbel" in the user's data folder) that every desktop program and the file
// chooser share: Plenar notes there each document it opens or saves, and lists its own.
class PLRecentDocuments {
public:
    // Entries the menu shows at most.
    static constexpr int MenuLimit = 10;
    static inline const QString ApplicationName = QStringLiteral("Plenar");

    static QString listPath();
    // Records that the program used the file now; the other programs' entries stay.
    static void noteDocument(const QString& path, const QString& mimeType);
    // The files the program used that still exist, the latest first.
    static QStringList documents(int limit = MenuLimit);
    // Takes the program out of the list; a file other programs used stays for them.
    static void clear();

    // Fills the submenu: one item per document, then "Clear Menu"; without documents the
    // submenu is disabled. `open` gets the path an item stands for.
    static void fillMenu(QMenu* menu, const std::function<void(const QString& path)>& open);
};
