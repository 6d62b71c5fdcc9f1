#include "storage/fallback_store.h"

namespace lv {

FallbackStore::FallbackStore(KeyValueStore &secure, KeyValueStore &preferences)
    : m_secure(secure), m_preferences(preferences)
{
}

// Each coroutine takes the two stores before its first co_await and does not
// use `this` after it.

QCoro::Task<StoreRead> FallbackStore::read(QString key)
{
    KeyValueStore &secure = m_secure;
    KeyValueStore &preferences = m_preferences;

    StoreRead fromSecure = co_await secure.read(key);
    if (fromSecure.ok && fromSecure.value)
        co_return fromSecure;
    co_return co_await preferences.read(key);
}

QCoro::Task<StoreStatus> FallbackStore::write(QString key, QString value)
{
    KeyValueStore &secure = m_secure;
    KeyValueStore &preferences = m_preferences;

    co_await secure.write(key, value);
    // An old plain copy must not outlive the write, nor be read back after a
    // failed secure write.
    co_await preferences.remove(key);
    co_return StoreStatus::success();
}

QCoro::Task<StoreStatus> FallbackStore::remove(QString key)
{
    KeyValueStore &secure = m_secure;
    KeyValueStore &preferences = m_preferences;

    co_await secure.remove(key);
    co_return co_await preferences.remove(key);
}

} // namespace lv
