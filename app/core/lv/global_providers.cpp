/*
 * Keeps one slot per application-wide holder and makes the holder when it is first read. compose
 * and setFactory only store a factory, so neither affects a holder that is already alive; read
 * prefers the one from setFactory. The slot watches its holder through a QPointer, so one
 * destroyed elsewhere reads as absent and is made anew.
 */
#include "core/lv/global_providers.h"

#include <QPointer>
#include <QtGlobal>

#include <array>

namespace lv {

namespace {

struct Slot
{
    GlobalProviders::Factory composed;
    GlobalProviders::Factory factory;
    QPointer<QObject> holder;
};

std::array<Slot, GlobalProviders::kCount> &slots()
{
    // Built on first call, so registration does not depend on the order of static initialisation.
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

QObject *GlobalProviders::read(Holder holder)
{
    Slot &slot = slots()[size_t(holder)];
    if (!slot.holder) {
        const Factory &make = slot.factory ? slot.factory : slot.composed;
        if (!make)
            qFatal("Application-wide holder %d has no factory: the composition was not registered", int(holder));
        // If the factory throws, the slot stays empty and the next read tries again.
        slot.holder = make();
    }
    return slot.holder;
}

QObject *GlobalProviders::existing(Holder holder)
{
    return slots()[size_t(holder)].holder;
}

void GlobalProviders::compose(Holder holder, Factory factory)
{
    slots()[size_t(holder)].composed = std::move(factory);
}

void GlobalProviders::setFactory(Holder holder, Factory factory)
{
    slots()[size_t(holder)].factory = std::move(factory);
}

} // namespace lv
