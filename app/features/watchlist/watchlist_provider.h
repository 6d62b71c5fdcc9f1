#pragma once

#include "core/lv/global_providers.h"
#include "features/profile/profile_provider.h"
#include "models/paged_list.h"
#include "watchlist_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

namespace lv {

// The watchlist's cards as the grid draws them, a page at a time.
class WatchlistItemsModel : public PagedList<WatchlistItem>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the watchlist")

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        TitleRole,
        ItemRole, // the PostItem the poster card draws
    };
    using Fetch = std::function<QCoro::Task<ApiResult<Paged<WatchlistItem>>>(int page)>;

    explicit WatchlistItemsModel(Fetch fetch, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The row of the first item with `id`, -1 when none.
    int indexOf(qint64 id) const;

protected:
    QCoro::Task<ApiResult<Paged<WatchlistItem>>> fetchPage(int page) override { return m_fetch(page); }

private:
    Fetch m_fetch;
};

// The signed-in user's watchlist for the whole run: a paged list of titles
// whose first-page loads also replace the profile's watchlisted ids. A load
// of the first page (made, the tab shown again, a title page's toggle) keeps
// the cards shown until its answer changes them in place, and drops every
// load started before it; so does the per-user reset, so no answer (nor its
// ids) lands in a newer list or the next user's.
class WatchlistProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(WatchlistProvider)
    Q_PROPERTY(lv::WatchlistItemsModel *items READ itemsModel CONSTANT)

public:
    // The first load starts right after the current event.
    WatchlistProvider(ProfileProvider &profile, WatchlistRepository repository, QObject *parent);

    ProfileProvider *profile() const { return m_profile; }
    WatchlistItemsModel *itemsModel() { return m_items; }
    const QList<WatchlistItem> &items() const { return m_items->items(); }

    [[nodiscard]] QCoro::Task<> removeItem(qint64 id);

    // The first page again (`isRefresh`), else the next page. Whether the
    // grid shows its loading view is the grid's to say: only while nothing
    // was ever loaded, so `silent` changes nothing here.
    Q_INVOKABLE void requestFetch(bool isRefresh, bool silent);
    // Not waited for.
    Q_INVOKABLE void requestRemove(qint64 id);

    // The per-user reset: the items go and loads under way are dropped.
    void clearItems();

private:
    [[nodiscard]] QCoro::Task<ApiResult<Paged<WatchlistItem>>> fetchPage(int page);
    // Hands the service's ids to the profile unless a newer load or a reset came.
    [[nodiscard]] QCoro::Task<> syncIds(quint64 generation);

    QPointer<ProfileProvider> m_profile;
    WatchlistRepository m_repository;
    WatchlistItemsModel *m_items;
    // Moves on with every reset: a refused removal is put back only for the same user.
    quint64 m_userGeneration = 0;
};

} // namespace lv
