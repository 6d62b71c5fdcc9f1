#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace lv {

// A store's failure is a value: the core never throws across its API.
struct StoreStatus
{
    bool ok = true;
    QString error; // empty when ok

    static StoreStatus success() { return {}; }
    static StoreStatus failure(QString message) { return {false, std::move(message)}; }
};

struct StoreRead
{
    bool ok = true;
    std::optional<QString> value; // nothing stored under the key
    QString error;

    static StoreRead found(QString v) { return {true, std::move(v), {}}; }
    static StoreRead nothing() { return {true, std::nullopt, {}}; }
    static StoreRead failure(QString message) { return {false, std::nullopt, std::move(message)}; }
};

// Text values under dotted text keys; every operation is asynchronous.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;
    [[nodiscard]] virtual QCoro::Task<StoreRead> read(QString key) = 0;
    [[nodiscard]] virtual QCoro::Task<StoreStatus> write(QString key, QString value) = 0;
    [[nodiscard]] virtual QCoro::Task<StoreStatus> remove(QString key) = 0; // "delete"
};

} // namespace lv
