#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace lv {

// A map from a number to a value that iterates in the order the numbers first
// came; a later value under a number replaces the earlier one in its place.
template<typename V>
class NumberMap
{
public:
    using Entry = std::pair<qint64, V>;

    void insert(qint64 key, V value)
    {
        for (Entry &entry : m_entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        m_entries.append({key, std::move(value)});
    }
    const V *value(qint64 key) const
    {
        for (const Entry &entry : m_entries)
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }
    QList<qint64> keys() const
    {
        QList<qint64> out;
        for (const Entry &entry : m_entries)
            out.append(entry.first);
        return out;
    }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    QList<Entry> m_entries;
};

// One downloadable file; the size is a display text.
struct DownloadFile
{
    QString url;
    std::optional<QString> size;

    // Nothing when the value is not an object or its "url" is not a text.
    static std::optional<DownloadFile> fromJson(const QJsonValue &value);
};

// One quality of a version: a single file (a film's, or a whole season pack)
// and, for a series, one file per episode.
struct DownloadQuality
{
    QString quality;
    std::optional<QString> encoder;
    std::optional<QString> description;
    std::optional<DownloadFile> file;
    NumberMap<DownloadFile> episodes;

    static DownloadQuality fromJson(const QJsonObject &object);
};

// One language version. Its version type only decides whether it is kept.
struct DownloadVersion
{
    QString label;
    QList<DownloadQuality> qualities;
};

// The download links of a title: a film's versions, or a series' versions by season.
struct DownloadOptions
{
    QList<DownloadVersion> versions;          // empty for a series
    NumberMap<QList<DownloadVersion>> seasons; // empty for a film

    static DownloadOptions fromJson(const QJsonObject &object);
};

} // namespace lv
