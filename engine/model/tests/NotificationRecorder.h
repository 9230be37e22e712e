#pragma once

#include "NotificationCenter.h"
#include "QtTestPrinters.h"

#include <QStringList>
#include <vector>

// Records every notification posted on the default center while it lives.
class NotificationRecorder {
public:
    NotificationRecorder()
    {
        NotificationCenter::defaultCenter().addObserver(this, QString(), nullptr,
                                                        [this](const Notification& n) { notifications.push_back(n); });
    }
    ~NotificationRecorder() { NotificationCenter::defaultCenter().removeObserver(this); }

    // "Name" or "Name:changed" per notification, with the sorted userInfo keys.
    QStringList summary() const
    {
        QStringList out;
        for (const Notification& n : notifications) {
            QString line = n.name;
            if (n.userInfo.contains(QStringLiteral("changed")))
                line += u':' + n.userInfo.value(QStringLiteral("changed")).toString();
            QStringList keys = n.userInfo.keys();
            keys.removeAll(QStringLiteral("changed"));
            keys.sort();
            if (!keys.isEmpty())
                line += QStringLiteral(" {") + keys.join(u',') + u'}';
            out << line;
        }
        return out;
    }
    // The "changed" values of the "SheetChanged" notifications an object posted.
    QStringList sheetChanges(const void* object) const
    {
        QStringList changes;
        for (const Notification& n : notifications)
            if (n.name == QStringLiteral("SheetChanged") && n.object == object)
                changes << n.userInfo.value(QStringLiteral("changed")).toString();
        return changes;
    }
    void clear() { notifications.clear(); }

    std::vector<Notification> notifications;
};
