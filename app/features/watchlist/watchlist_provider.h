#pragma once

#include "core/lv/global_providers.h"
#include "features/profile/profile_provider.h"
#include "models/item_list_model.h"
#include "watchlist_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace lv {

// The watchlist's cards as the grid draws them.
class WatchlistItemsModel : public ItemListModel<WatchlistItem>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the watchlist")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        TitleRole,
        ItemRole, // the PostItem the poster card draws
    };

    using ItemListModel::ItemListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The row of the first item with `id`, -1 when none.
    int indexOf(qint64 id) const;

Q_SIGNALS:
    void countChanged();

protected:
    void announceCount() override { Q_EMIT countChanged(); }
};

// The signed-in user's watchlist for the whole run: a paged list of titles
// whose first-page loads also replace the profile's watchlisted ids. Loads may
// overlap; the newest first-page load supersedes every older load (its answer,
// its ids and a later page started before it are dropped), and so does the
// per-user reset, so no answer lands in a newer list or the next user's.
class WatchlistProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(WatchlistProvider)
    Q_PROPERTY(lv::WatchlistItemsModel *items READ itemsModel CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    // A failed first page while nothing is listed: the grid shows it with retry.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    // The first load starts right after the current event.
    WatchlistProvider(ProfileProvider &profile, WatchlistRepository repository, QObject *parent);

    ProfileProvider *profile() const { return m_profile; }
    WatchlistItemsModel *itemsModel() { return &m_items; }
    const QList<WatchlistItem> &items() const { return m_items.items(); }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    QString errorText() const { return m_errorText; }

    [[nodiscard]] QCoro::Task<> fetchWatchlist(bool isRefresh = false, bool silent = false);
    [[nodiscard]] QCoro::Task<> removeItem(qint64 id);

    // The views' entry points, not awaited.
    Q_INVOKABLE void requestFetch(bool isRefresh, bool silent);
    Q_INVOKABLE void requestRemove(qint64 id);

    // The per-user reset: the items go, nothing is notified, loads under way are dropped.
    void clearItems();

Q_SIGNALS:
    void changed();

private:
    QPointer<ProfileProvider> m_profile;
    WatchlistRepository m_repository;
    WatchlistItemsModel m_items;
    bool m_isLoading = false;
    bool m_isLoadingMore = false;
    int m_page = 1;
    bool m_hasMore = true;
    QString m_errorText;
    // Moves on with every first-page load and every reset: older answers are dropped.
    quint64 m_generation = 0;
    // Moves on with every reset: a refused removal is put back only for the same user.
    quint64 m_userGeneration = 0;
    // The newest load; only it clears the busy flags.
    quint64 m_lastLoad = 0;
    bool m_firstPageUnderWay = false;
};

} // namespace lv
