#pragma once

#include "storage/key_value_store.h"

namespace lv {

// Plain preferences: one INI file, keys stored exactly as given (no prefix).
// Every call opens the file afresh, so several stores on the same file see
// each other's writes and one failed call does not poison the next (QSettings
// keeps its first error for the life of the object). QSettings caches parsed
// files per process, so a malformed file is reported (and left untouched)
// only by the first call that parses it; later calls work on what it read.
class PreferencesStore final : public KeyValueStore
{
public:
    // The shared preferences file in the application-data folder.
    PreferencesStore();
    explicit PreferencesStore(QString filePath);

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    [[nodiscard]] QCoro::Task<StoreRead> read(QString key) override;
    [[nodiscard]] QCoro::Task<StoreStatus> write(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<StoreStatus> remove(QString key) override;

private:
    QString m_filePath;
};

} // namespace lv
