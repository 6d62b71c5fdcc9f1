#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QString>

namespace lv {

// The state every paged list shows, shared by browsing and account lists:
// rows, loading, the error of the last load, whether the service has more.
// Rows are held by PagedList<T>; this part has no item type so views can name it.
//
// States: before the first page nothing is loaded; a failed load keeps the
// rows already shown and sets `errorText` (never an empty list standing for a
// failure); `retry` repeats exactly the load that failed.
//
// Filling the view: a view sets `viewportFilled` to whether its content reaches
// its paging threshold below the visible area (600 px on home and topic pages,
// 400 on grids, ...). Setting it false asks for the next page when idle, so a
// second page loads when the first does not fill the view. Set it again
// whenever the view has laid out new rows (for example from
// onContentHeightChanged): an unchanged false asks again. These automatic
// requests stop at a failed page; the next scroll (the view calls loadMore
// when the user scrolls to its end), a trigger or retry asks again, so a
// failing page is never asked for in a loop.
//
// Reloading: `reload` asks for the first page again with the rows left on
// screen; its answer changes them in place (the rows both lists have keep
// their delegates, and the keyboard focus on one), a failure keeps them.
class PagedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the paged lists")
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // A page after the first is loading (a spinner below the rows).
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The load that failed was of the first page (the list's own error
    // view), or of a page after it (an error below the rows, where a failed
    // reload shows none).
    Q_PROPERTY(bool firstPageFailed READ firstPageFailed NOTIFY changed)
    Q_PROPERTY(bool laterPageFailed READ laterPageFailed NOTIFY changed)
    Q_PROPERTY(bool viewportFilled READ viewportFilled WRITE setViewportFilled NOTIFY changed)

public:
    explicit PagedListModel(QObject *parent = nullptr);

    int count() const { return rowCount(); }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loading && m_loadingPage > 1; }
    // The first page has arrived: an empty list is then really empty.
    bool loaded() const { return m_loaded; }
    bool hasMore() const { return m_hasMore; }
    bool hasError() const { return m_failed; }
    QString errorText() const { return m_errorText; }
    bool firstPageFailed() const { return m_failed && m_loadingPage <= 1; }
    bool laterPageFailed() const { return m_failed && m_loadingPage > 1; }
    bool viewportFilled() const { return m_viewportFilled; }
    void setViewportFilled(bool filled);
    // The pages that arrived since the last refresh (0: none yet).
    int pagesLoaded() const { return m_nextPage - 1; }
    // Drops the answers under way and asks for nothing more on its own; the
    // rows stay (a holder disposed with its page).
    void abandon();

    // Drops the rows and loads the first page; answers of earlier loads are dropped.
    Q_INVOKABLE void refresh();
    // Loads the first page again and keeps the rows until it answers; answers
    // of earlier loads are dropped.
    Q_INVOKABLE void reload();
    // Drops the rows and loads nothing (the per-user reset).
    Q_INVOKABLE void clear();
    // The next page, when there is one and nothing is loading: a scroll to
    // the end or a button, which also tries a failed later page again.
    Q_INVOKABLE void loadMore();
    // Repeats the load that failed; nothing when none did.
    Q_INVOKABLE void retry();

    // Moves on with every first-page load and every clear.
    quint64 generation() const { return m_generation; }

Q_SIGNALS:
    void changed();

protected:
    // Starts fetching `page` (1 for the first) for `generation`; the answer
    // comes back through pageArrived or pageFailed with the same generation.
    virtual void startFetch(int page, quint64 generation) = 0;
    // Removes every row (with remove notifications).
    virtual void dropRows() = 0;

    // False when the answer belongs to a superseded load and was dropped.
    bool acceptAnswer(quint64 generation) const { return generation == m_generation && m_loading; }
    // After the rows of a page were appended (`added` of them).
    void pageArrived(bool hasMore, int added);
    void pageFailed(const QString &errorText);
    // A page without rows ends the list whatever the service says of more
    // (lists whose service may answer has-more with an empty page).
    void setEmptyPageEndsList(bool ends) { m_emptyPageEnds = ends; }
    bool emptyPageEndsList() const { return m_emptyPageEnds; }
    // At most `pages` pages (0, the default: no limit); the last one ends the
    // list whatever the service says.
    void setPageLimit(int pages) { m_pageLimit = pages; }
    // A failed first page (also a reload's) empties the list as before any
    // page, where by default the rows shown stay: a listing whose error
    // stands for all of it.
    void setFailedFirstPageEmpties(bool empties) { m_failedFirstPageEmpties = empties; }
    // A list loaded whole before it is shown: each page that arrives asks for
    // the next at once, and `loading` holds until the last one (or a failure).
    void setLoadsEveryPage(bool every) { m_loadsEveryPage = every; }

private:
    void load(int page);
    // The automatic request of an unfilled view: never after a failure.
    void loadNextIfIdle();

    quint64 m_generation = 0;
    int m_nextPage = 1;
    // The page of the load under way, or of the last one.
    int m_loadingPage = 0;
    bool m_emptyPageEnds = false;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_hasMore = false;
    bool m_failed = false;
    bool m_viewportFilled = true;
    bool m_loadsEveryPage = false;
    bool m_failedFirstPageEmpties = false;
    int m_pageLimit = 0;
    QString m_errorText;
};

} // namespace lv
