#pragma once

#include "api/api_result.h"
#include "features/home/continue_watching_item_model.h"
#include "features/shell/shell_page_scope.h"
#include "models/paged.h"
#include "models/paged_list.h"
#include "models/title_card_models.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QQmlEngine>

#include <functional>
#include <optional>
#include <variant>

namespace lv {

// The cards of continue watching, paged: role "item" a ContinueWatchingItemModel.
// A later page adds only the titles not listed yet; a page without entries
// ends the list, whatever the service says of more.
class ContinueItemsModel : public PagedList<ContinueWatchingItemModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the items of a continue-watching provider")

public:
    enum Role { ItemRole = Qt::UserRole + 1, ContentIdRole };
    using History = std::function<QCoro::Task<ApiResult<Paged<ContinueItem>>>(int page)>;

    explicit ContinueItemsModel(History history, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Every entry of the title goes.
    void removeContent(qint64 contentId);

protected:
    QCoro::Task<ApiResult<Paged<ContinueWatchingItemModel>>> fetchPage(int page) override;
    QList<ContinueWatchingItemModel> laterRows(const QList<ContinueWatchingItemModel> &page) const override;

private:
    History m_history;
};

// The continue-watching tab: the user's in-progress history, paged. A reload
// (each time the tab is shown, and when any player page closes) keeps the
// list on screen and changes it in place. Declared by its page, disposed
// with it: answers still under way are dropped.
class ContinueWatchingProvider : public PageScopedHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lv::ContinueItemsModel *items READ itemsModel CONSTANT)

public:
    // The service calls, replaceable in tests.
    struct Service
    {
        ContinueItemsModel::History history;
        std::function<QCoro::Task<ApiResult<std::monostate>>(qint64 contentId)> dismissProgress;
    };

    explicit ContinueWatchingProvider(QObject *parent = nullptr);
    ContinueWatchingProvider(Service service, QObject *parent = nullptr);
    ~ContinueWatchingProvider() override;

    ContinueItemsModel *itemsModel() { return m_items; }
    const QList<ContinueWatchingItemModel> &items() const { return m_items->items(); }

    // The failure text, or nothing once the title is gone from the list.
    [[nodiscard]] QCoro::Task<std::optional<QString>> remove(qint64 contentId);

    // Page 1 again (the tab shown, a player closed, the error view's retry).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    // Not waited for; a failed removal comes back as removeFailed.
    Q_INVOKABLE void requestRemove(qint64 contentId);

Q_SIGNALS:
    void removeFailed(const QString &message);

protected:
    void disposed() override;

private:
    Service m_service;
    QMetaObject::Connection m_playbackClosed;
    ContinueItemsModel *m_items;
};

} // namespace lv
