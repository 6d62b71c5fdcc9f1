#pragma once

#include "models/finance_models.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QQmlEngine>

#include <optional>

namespace lv {

// The purchase history's state, made and disposed with its tab: the user's
// purchases 20 a page in the service's order. A refresh supersedes any load
// under way (its answer is dropped); further pages skip purchases already
// listed. It refreshes each time the tab comes into view and whenever a
// purchase finishes.
class PurchasesProvider : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString moreErrorText READ moreErrorText NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    enum Role {
        PurchaseRole = Qt::UserRole + 1, // the whole PurchaseView
        StatusRole,
        OrderCodeRole,
    };
    static inline const QString kCodeCopied = QStringLiteral("کد پیگیری کپی شد.");

    explicit PurchasesProvider(QObject *parent = nullptr);
    ~PurchasesProvider() override;

    int count() const { return int(m_items.size()); }
    const QList<Purchase> &items() const { return m_items; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString moreErrorText() const { return m_moreError.value_or(QString()); }
    bool shown() const { return m_shown; }
    quint64 generation() const { return m_generation; }

    [[nodiscard]] QCoro::Task<> refreshTask();
    [[nodiscard]] QCoro::Task<> loadMoreTask();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    // The view's distance from its end; under 300 px asks for the next page.
    Q_INVOKABLE void scrolledTo(qreal distanceToEnd);
    // Puts a tracking code on the clipboard with its toast.
    Q_INVOKABLE void copyOrderCode(const QString &code) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void changed();
    void shownChanged();

private:
    void notify();
    void updateShown();

    QList<Purchase> m_items;
    int m_page = 0;
    bool m_hasMore = false;
    bool m_loading = false;
    bool m_loadingMore = false;
    std::optional<QString> m_error;
    std::optional<QString> m_moreError;
    quint64 m_generation = 0;
    bool m_shown = false;
    bool m_disposed = false;
};

} // namespace lv
