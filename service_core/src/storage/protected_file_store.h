#pragma once

#include "storage/data_protector.h"
#include "storage/key_value_store.h"

#include <memory>

namespace lv {

// Secrets as one file per key in a folder of their own, each file's bytes
// sealed by a DataProtector. Writes replace a file atomically, so a failed or
// interrupted write leaves the previous value readable. A file that is there
// but cannot be opened is a failure, never "nothing stored".
class ProtectedFileStore final : public KeyValueStore
{
public:
    ProtectedFileStore(QString folder, std::shared_ptr<const DataProtector> protector);

    QString folder() const { return m_folder; }
    // Where the key's file lives; the key never leaves the folder or picks a
    // name the file system would fold together with another key's.
    QString filePath(const QString &key) const;

    [[nodiscard]] QCoro::Task<StoreRead> read(QString key) override;
    [[nodiscard]] QCoro::Task<StoreStatus> write(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<StoreStatus> remove(QString key) override;

private:
    QString m_folder;
    std::shared_ptr<const DataProtector> m_protector;
};

} // namespace lv
