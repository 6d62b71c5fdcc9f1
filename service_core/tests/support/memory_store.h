#pragma once

#include "storage/key_value_store.h"

#include <QCoroTimer>
#include <QHash>
#include <QTimer>

#include <stdexcept>

namespace lv::test {

// An in-memory store whose operations can be made to fail, for the rules that
// depend on a store's errors.
class MemoryStore : public KeyValueStore
{
public:
    QHash<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    bool throwWrites = false; // a broken implementation, not an error value
    int writes = 0;
    int removes = 0;
    // Removes answer this much later, as the desktop's keyring does (0: at once).
    int removeDelayMs = 0;

    QCoro::Task<StoreRead> read(QString key) override
    {
        if (failReads)
            co_return StoreRead::failure(QStringLiteral("read failed"));
        if (!values.contains(key))
            co_return StoreRead::nothing();
        co_return StoreRead::found(values.value(key));
    }

    QCoro::Task<StoreStatus> write(QString key, QString value) override
    {
        ++writes;
        if (throwWrites)
            throw std::runtime_error("store write threw");
        if (failWrites)
            co_return StoreStatus::failure(QStringLiteral("write failed"));
        values.insert(key, value);
        co_return StoreStatus::success();
    }

    QCoro::Task<StoreStatus> remove(QString key) override
    {
        ++removes;
        if (removeDelayMs > 0) {
            QTimer later;
            later.setSingleShot(true);
            later.start(removeDelayMs);
            co_await later;
        }
        if (failRemoves)
            co_return StoreStatus::failure(QStringLiteral("remove failed"));
        values.remove(key);
        co_return StoreStatus::success();
    }
};

} // namespace lv::test
