#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>

// One posted notification: a name, the object that posted it (or none) and details.
struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

// Named notifications, delivered synchronously on the posting thread in registration
// order. An observer may remove itself or others while being told; a removed observer is
// not told again, not even later in the same delivery. Lookups are by name and sender, so
// posting costs what its listeners cost, not what every registration costs. Any thread
// may post, add and remove (the workers post while the main thread registers).
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide center the model posts on.
    static NotificationCenter& defaultCenter();

    // `observer` identifies the registration for removal; an empty name receives every
    // notification, a null object every sender.
    void addObserver(const void* observer, const QString& name, const void* object, Handler handler);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const QString& name, const void* object = nullptr);

    // Whether a notification of this name from this object would reach anyone (lets hot
    // paths skip building user info nobody reads).
    bool hasObservers(const QString& name, const void* object) const;

    void post(const Notification& notification);
    void post(const QString& name, const void* object, const QVariantMap& userInfo = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
