#include "models/paged_list_model.h"

namespace lv {

PagedListModel::PagedListModel(QObject *parent) : QAbstractListModel(parent) { }

void PagedListModel::setViewportFilled(bool filled)
{
    if (m_viewportFilled != filled) {
        m_viewportFilled = filled;
        Q_EMIT changed();
    }
    if (!filled)
        loadNextIfIdle();
}

void PagedListModel::refresh()
{
    clear();
    load(1);
}

void PagedListModel::reload()
{
    ++m_generation;
    load(1);
}

void PagedListModel::clear()
{
    ++m_generation;
    dropRows();
    m_nextPage = 1;
    m_loading = false;
    m_loaded = false;
    m_hasMore = false;
    m_failed = false;
    m_errorText.clear();
    Q_EMIT changed();
}

void PagedListModel::loadMore()
{
    // A scroll or a button: it also tries a failed later page again.
    if (m_loaded && m_hasMore && !m_loading)
        load(m_nextPage);
}

void PagedListModel::loadNextIfIdle()
{
    if (!hasError())
        loadMore();
}

void PagedListModel::abandon()
{
    ++m_generation;
    if (m_loading) {
        m_loading = false;
        Q_EMIT changed();
    }
}

void PagedListModel::retry()
{
    if (hasError() && !m_loading)
        load(m_loadingPage);
}

void PagedListModel::load(int page)
{
    m_loading = true;
    m_loadingPage = page;
    m_failed = false;
    m_errorText.clear();
    Q_EMIT changed();
    startFetch(page, m_generation);
}

void PagedListModel::pageArrived(bool hasMore, int added)
{
    m_loading = false;
    m_loaded = true;
    m_hasMore = hasMore && (m_pageLimit <= 0 || m_loadingPage < m_pageLimit);
    m_nextPage = m_loadingPage + 1;
    if (m_loadsEveryPage && m_hasMore) {
        load(m_nextPage); // still loading: nothing in between to show
        return;
    }
    Q_EMIT changed();
    // A page without rows (or a reload with as many) changes nothing the view
    // could measure, so the view would not ask again.
    if (added == 0 && !m_viewportFilled)
        loadNextIfIdle();
}

void PagedListModel::pageFailed(const QString &errorText)
{
    if (m_failedFirstPageEmpties && m_loadingPage == 1) {
        // As before any page: nothing more to ask for but the first again.
        dropRows();
        m_nextPage = 1;
        m_loaded = false;
        m_hasMore = false;
    }
    m_loading = false;
    m_failed = true;
    m_errorText = errorText;
    Q_EMIT changed();
}

} // namespace lv
