#pragma once

#include "features/content/series_episodes.h"
#include "features/shell/shell_page_scope.h"

#include <QAbstractListModel>
#include <QMetaObject>
#include <QQmlEngine>
#include <QVariant>

namespace lv {

// The rows of the episodes page's season. A new season (or new progress) is
// applied row by row: rows that stay are reported changed, the count grows or
// shrinks at the end.
class EpisodeRowModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The episodes page's state owns its rows")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { EpisodeNumberRole = Qt::UserRole + 1, LabelRole, WatchedRole, BadgeRole, BarRole };

    explicit EpisodeRowModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<EpisodeRow> &rows() const { return m_rows; }
    void setRows(const QList<EpisodeRow> &rows);

Q_SIGNALS:
    void countChanged();

private:
    QList<EpisodeRow> m_rows;
};

// The state of one series episodes page: the chosen season's rows with the
// signed-in user's progress, which covers every season and is loaded again
// whenever a player page of this series closes. Declared inside the page, it
// survives a season change and is disposed with the page.
class SeriesEpisodesState : public PageScopedHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 seriesId READ seriesId WRITE setSeriesId NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    // Text or null.
    Q_PROPERTY(QVariant titleEn READ titleEnValue WRITE setTitleEn NOTIFY changed)
    // The season map from the shell, or null.
    Q_PROPERTY(QVariant season READ seasonValue WRITE setSeason NOTIFY changed)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY changed)
    Q_PROPERTY(QString seasonTitle READ seasonTitle NOTIFY changed)
    Q_PROPERTY(qint64 seasonNumber READ seasonNumber NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(lv::EpisodeRowModel *episodes READ episodes CONSTANT)

public:
    explicit SeriesEpisodesState(QObject *parent = nullptr);
    ~SeriesEpisodesState() override;

    qint64 seriesId() const { return m_seriesId; }
    void setSeriesId(qint64 id);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    const std::optional<QString> &titleEn() const { return m_titleEn; }
    QVariant titleEnValue() const { return m_titleEn ? QVariant(*m_titleEn) : QVariant(); }
    void setTitleEn(const QVariant &titleEn);
    QVariant seasonValue() const { return m_season ? QVariant(*m_season) : QVariant(); }
    void setSeason(const QVariant &season);

    // The international title unless it is empty, else the title.
    QString displayTitle() const;
    QString seasonTitle() const;
    qint64 seasonNumber() const;
    // The season's episode count and " قسمت".
    QString countText() const;
    EpisodeRowModel *episodes() { return &m_rows; }
    const EpisodeProgressIndex &progress() const { return m_progress; }

    // Asks the service for the user's progress (nothing for a guest); a
    // failure keeps what is shown.
    [[nodiscard]] QCoro::Task<> loadProgress();
    // Plays row `row` of the season in the player page; does not wait for it.
    Q_INVOKABLE bool playEpisode(int row) const;

    void componentComplete() override;

Q_SIGNALS:
    void changed();

protected:
    void disposed() override;

private:
    QVariantList episodeMaps() const;
    void rebuildRows();

    qint64 m_seriesId = 0;
    QString m_title;
    std::optional<QString> m_titleEn;
    std::optional<QVariantMap> m_season;
    EpisodeProgressIndex m_progress;
    EpisodeRowModel m_rows;
    QMetaObject::Connection m_closed;
    bool m_started = false;
};

} // namespace lv
