#pragma once

#include "storage/key_value_store.h"

namespace lv {

// The token store. Writes go only to the secure store; copies of its keys
// left in the preferences store are still read, and removed on every write
// and delete. With an unusable secure store nothing is persisted, so the next
// run starts signed out rather than with tokens in a plain file.
//
// Both stores must outlive every call in flight; the FallbackStore itself may
// be destroyed while a call runs.
class FallbackStore final : public KeyValueStore
{
public:
    FallbackStore(KeyValueStore &secure, KeyValueStore &preferences);

    // Secure store first; the preferences copy when the secure store fails or
    // holds nothing. An error of the preferences read reaches the caller.
    [[nodiscard]] QCoro::Task<StoreRead> read(QString key) override;
    // Never reports an error: the session keeps its tokens in memory anyway.
    [[nodiscard]] QCoro::Task<StoreStatus> write(QString key, QString value) override;
    // The secure store's error is ignored; the preferences store's is returned.
    [[nodiscard]] QCoro::Task<StoreStatus> remove(QString key) override;

private:
    KeyValueStore &m_secure;
    KeyValueStore &m_preferences;
};

} // namespace lv
