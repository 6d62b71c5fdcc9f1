#pragma once

#include "api/api_result.h"
#include "features/home/continue_watching_item_model.h"
#include "features/shell/shell_page_scope.h"
#include "models/paged.h"
#include "models/title_card_models.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QMetaObject>
#include <QQmlEngine>

#include <functional>
#include <optional>
#include <variant>

namespace lv {

// The cards of continue watching as a list model: one row per entry, role
// "item" a ContinueWatchingItemModel. Changes come as row insertions and
// removals, never as a reset.
class ContinueItemsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the items of a continue-watching provider")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ItemRole = Qt::UserRole + 1, ContentIdRole };

    explicit ContinueItemsModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<ContinueItem> &items() const { return m_items; }
    void replace(const QList<ContinueItem> &items);
    void append(const QList<ContinueItem> &items);
    void removeContent(qint64 contentId);

Q_SIGNALS:
    void countChanged();

private:
    QList<ContinueItem> m_items;
};

// The continue-watching tab: the user's in-progress history, paged. Page 1
// moves the generation on, so every answer still under way is dropped; a
// later page keeps the generation and adds only titles not listed yet. A
// reload over a filled list keeps it on screen. Any closed player page
// reloads page 1. Declared by its page, disposed with it; "notify" is one
// changed(), none once disposed.
class ContinueWatchingProvider : public PageScopedHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lv::ContinueItemsModel *items READ itemsModel CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)

public:
    // The service calls, replaceable in tests.
    struct Service
    {
        std::function<QCoro::Task<ApiResult<Paged<ContinueItem>>>(int page)> history;
        std::function<QCoro::Task<ApiResult<std::monostate>>(qint64 contentId)> dismissProgress;
    };

    explicit ContinueWatchingProvider(QObject *parent = nullptr);
    ContinueWatchingProvider(Service service, QObject *parent = nullptr);
    ~ContinueWatchingProvider() override;

    const QList<ContinueItem> &items() const { return m_items.items(); }
    ContinueItemsModel *itemsModel() { return &m_items; }
    int count() const { return m_items.count(); }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    quint64 generation() const { return m_generation; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }

    [[nodiscard]] QCoro::Task<> refreshed();
    [[nodiscard]] QCoro::Task<> loadedMore();
    // The failure text, or nothing once the title is gone from the list.
    [[nodiscard]] QCoro::Task<std::optional<QString>> remove(qint64 contentId);

    // For views, not waited for; a failed removal comes back as removeFailed.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void requestRemove(qint64 contentId);

Q_SIGNALS:
    void changed();
    void removeFailed(const QString &message);

protected:
    void disposed() override;

private:
    [[nodiscard]] QCoro::Task<> load(int page);
    void notify();

    Service m_service;
    QMetaObject::Connection m_playbackClosed;
    ContinueItemsModel m_items;
    bool m_isLoading = false;
    bool m_isLoadingMore = false;
    bool m_hasMore = false;
    int m_page = 0;
    quint64 m_generation = 0;
    std::optional<QString> m_error;
};

} // namespace lv
