/*
 * Hands out the service that opens live-edit links, with a built-in one that opens none until
 * another is set. The base class supplies the item key and the menu titles, which a replacement
 * may override.
 */
#include "PLLiveLinkService.h"

#include "PLLocalizedFormat.h"

#include <QUuid>

namespace {

// The desktop offers no live-edit service: no link opens.
class PLUnavailableLiveLinkService final : public PLLiveLinkService {
public:
    bool isAvailable() const override { return false; }
    std::shared_ptr<PLLiveLink> editLinkData(const QVariant&, const QString&, PLLiveLinkClient*, const QString&) override
    {
        return nullptr;
    }
};

PLLiveLinkService* g_shared = nullptr;

} // namespace

PLLiveLinkService& PLLiveLinkService::shared()
{
    // Built on the first call and kept until the program ends. A service given to setShared must
    // stay alive while it is set, as just its pointer is stored.
    static PLUnavailableLiveLinkService own;
    return g_shared ? *g_shared : own;
}

void PLLiveLinkService::setShared(PLLiveLinkService* service)
{
    g_shared = service;
}

QString PLLiveLinkService::uniqueItemKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString PLLiveLinkService::editMenuTitle(const QVariant& data) const
{
    // The data names the program it came from, when it says so.
    const QString source = data.toMap().value(QStringLiteral("sourceName")).toString();
    // Data that is not a map, or has no sourceName, yields an empty string and so the plain title;
    // the name Draw would give "Edit in Draw".
    return source.isEmpty() ? PLLocalizedString(QStringLiteral("Edit Linked Graphic"))
                            : PLLocalizedFormat(QStringLiteral("Edit in %@"), source);
}

QString PLLiveLinkService::editMultipleMenuTitle() const
{
    return PLLocalizedString(QStringLiteral("Edit Linked Graphics"));
}

QString PLLiveLinkService::editNoneMenuTitle() const
{
    return PLLocalizedString(QStringLiteral("Edit Linked Graphic"));
}
