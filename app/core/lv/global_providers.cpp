#include "core/lv/global_providers.h"

#include "features/archive/archive_provider.h"
#include "features/home/home_provider.h"
#include "features/notifications/notification_provider.h"
#include "features/auth/auth_provider.h"
#include "features/profile/payment_controller.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_provider.h"
#include "features/watchlist/watchlist_provider.h"

#include <QPointer>

#include <array>

namespace lv {

namespace {

struct Slot
{
    GlobalProviders::Factory factory;
    QPointer<QObject> holder;
};

std::array<Slot, GlobalProviders::kCount> &slots()
{
    static std::array<Slot, GlobalProviders::kCount> table;
    return table;
}

} // namespace

QList<GlobalProviders::Holder> GlobalProviders::list()
{
    QList<Holder> holders;
    for (int i = 0; i < kCount; ++i)
        holders.append(Holder(i));
    return holders;
}

GlobalProviders::Factory GlobalProviders::builtInFactory(Holder holder)
{
    switch (holder) {
    case Holder::AuthProvider: return [] { return new AuthProvider(nullptr); };
    case Holder::ProfileProvider: return [] { return new ProfileProvider(nullptr); };
    case Holder::PaymentController: return [] { return new PaymentController(nullptr); };
    case Holder::HomeProvider: return [] { return new HomeProvider(nullptr); };
    case Holder::ArchiveProvider:
        return [] { return new ArchiveProvider(CatalogSource::fromRepositories(), TopicSource::fromRepositories(), nullptr); };
    case Holder::WatchlistProvider: return [] { return new WatchlistProvider(ProfileProvider::instance(), WatchlistRepository(), nullptr); };
    case Holder::NotificationProvider: return [] { return new NotificationProvider(nullptr); };
    case Holder::ShellProvider: return [] { return new ShellProvider(nullptr); };
    }
    return {};
}

QObject *GlobalProviders::read(Holder holder)
{
    Slot &slot = slots()[size_t(holder)];
    if (!slot.holder) {
        const Factory make = slot.factory ? slot.factory : builtInFactory(holder);
        slot.holder = make();
    }
    return slot.holder;
}

QObject *GlobalProviders::existing(Holder holder)
{
    return slots()[size_t(holder)].holder;
}

void GlobalProviders::setFactory(Holder holder, Factory factory)
{
    slots()[size_t(holder)].factory = std::move(factory);
}

} // namespace lv
