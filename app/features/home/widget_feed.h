#pragma once

#include "api/api_result.h"
#include "features/home/home_rows_model.h"
#include "features/shell/shell_page_scope.h"
#include "models/feed_models.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <functional>
#include <optional>

namespace lv {

// The paged feed of rows behind the home tab and a topic page: page 1 with a
// full loading state, later pages appended while the user scrolls, a silent
// page-1 reload merged in front of the later rows, and a generation that drops
// every answer of a load started before the last refresh or reset.
//
// Rows are identified by id: a later page skips ids already listed, and a
// silent page-1 reload drops the later rows the new first page lists again.
// "notify" is one emission of changed(); none once disposed. A topic page's
// feed is declared by its page and disposed with it through the page's scope;
// the home feed lives as long as the application.
class WidgetFeed : public PageScopedHolder
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the row feeds")
    Q_PROPERTY(lv::HomeRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString loadMoreError READ loadMoreErrorText NOTIFY changed)
    Q_PROPERTY(bool hasLoadMoreError READ hasLoadMoreError NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)

public:
    // One page's answer: its rows and whether the service has another.
    struct FeedPage
    {
        bool hasMore = false;
        QList<HomeWidget> widgets;
    };
    // Microseconds since the epoch, local wall time.
    using Now = std::function<qint64()>;
    static qint64 systemNowUs();

    explicit WidgetFeed(QObject *parent = nullptr, Now now = {});
    ~WidgetFeed() override;

    const QList<HomeWidget> &widgets() const { return m_rows.rows(); }
    HomeRowsModel *rows() { return &m_rows; }
    int count() const { return m_rows.count(); }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &loadMoreError() const { return m_loadMoreError; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    QString loadMoreErrorText() const { return m_loadMoreError.value_or(QString()); }
    bool hasLoadMoreError() const { return m_loadMoreError.has_value(); }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    quint64 generation() const { return m_generation; }
    int firstPageCount() const { return m_firstPageCount; }
    const std::optional<qint64> &lastRefreshUs() const { return m_lastRefreshUs; }

    // Each completes when its answer is applied or dropped.
    [[nodiscard]] QCoro::Task<> refreshed();
    [[nodiscard]] QCoro::Task<> firstPageRefreshed();
    [[nodiscard]] QCoro::Task<> loadedMore();

    // The same for views and callers that do not wait.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void refreshFirstPage();
    Q_INVOKABLE void loadMore();

    void updateWidgets(const std::function<QList<HomeWidget>(const QList<HomeWidget> &)> &transform);
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void changed();

protected:
    // One page, 1 for the first. Its answer may come after the feed is gone.
    [[nodiscard]] virtual QCoro::Task<ApiResult<FeedPage>> fetchPage(int page) = 0;
    qint64 now() const { return m_now(); }
    void notify();

private:
    void setRows(const QList<HomeWidget> &rows);

    HomeRowsModel m_rows;
    Now m_now;
    bool m_loading = false;
    bool m_loadingMore = false;
    std::optional<QString> m_error;
    std::optional<QString> m_loadMoreError;
    int m_page = 0;
    bool m_hasMore = false;
    quint64 m_generation = 0;
    int m_firstPageCount = 0;
    std::optional<qint64> m_lastRefreshUs;
};

} // namespace lv
