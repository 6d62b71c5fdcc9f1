#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace lv {

// One source (one version in one quality) of the film or of one episode, as the
// player's lists show it.
class PlayableItem
{
    Q_GADGET
    Q_PROPERTY(qint64 contentId READ contentId CONSTANT)
    Q_PROPERTY(bool isSeries READ isSeries CONSTANT)
    Q_PROPERTY(int season READ seasonOrZero CONSTANT)
    Q_PROPERTY(int episode READ episodeOrZero CONSTANT)
    Q_PROPERTY(QString seasonTitle READ seasonTitleText CONSTANT)
    Q_PROPERTY(QString episodeTitle READ episodeTitleText CONSTANT)
    Q_PROPERTY(QString qualityLabel READ qualityLabel CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(bool valid READ isValid CONSTANT)

public:
    struct Fields
    {
        qint64 contentId = 0;
        bool isSeries = false;
        std::optional<qint64> season;
        std::optional<qint64> episode;
        std::optional<QString> seasonTitle;
        std::optional<QString> episodeTitle;
        QString qualityLabel;
        QString version; // "dubbed", "subtitled" or "original"
        QString url;
        std::optional<QString> subtitleFa;
        std::optional<QString> subtitleEn;
    };

    PlayableItem() = default; // no item: what QML sees before a source is open
    explicit PlayableItem(Fields fields);

    bool isValid() const { return m_valid; }
    qint64 contentId() const { return m_f.contentId; }
    bool isSeries() const { return m_f.isSeries; }
    std::optional<qint64> season() const { return m_f.season; }
    std::optional<qint64> episode() const { return m_f.episode; }
    std::optional<QString> seasonTitle() const { return m_f.seasonTitle; }
    std::optional<QString> episodeTitle() const { return m_f.episodeTitle; }
    QString qualityLabel() const { return m_f.qualityLabel; }
    QString version() const { return m_f.version; }
    QString url() const { return m_f.url; }
    std::optional<QString> subtitleFa() const { return m_f.subtitleFa; }
    std::optional<QString> subtitleEn() const { return m_f.subtitleEn; }
    // Film: id "_movie_" label "_" version; series: id "_s" season "e" episode "_" label "_" version.
    QString key() const;

    // Equal keys and equal URLs.
    friend bool operator==(const PlayableItem &a, const PlayableItem &b)
    {
        return a.m_valid == b.m_valid && a.key() == b.key() && a.url() == b.url();
    }
    friend size_t qHash(const PlayableItem &item, size_t seed = 0)
    {
        return (qHash(item.key()) ^ qHash(item.url())) ^ seed;
    }

private:
    int seasonOrZero() const { return int(m_f.season.value_or(0)); }
    int episodeOrZero() const { return int(m_f.episode.value_or(0)); }
    QString seasonTitleText() const { return m_f.seasonTitle.value_or(QString()); }
    QString episodeTitleText() const { return m_f.episodeTitle.value_or(QString()); }

    Fields m_f;
    bool m_valid = false;
    mutable std::optional<QString> m_key; // worked out once, on first use
};

} // namespace lv

Q_DECLARE_METATYPE(lv::PlayableItem)
