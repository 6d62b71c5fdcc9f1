#pragma once

#include "api/api_result.h"
#include "api/failure_text.h"
#include "models/paged.h"
#include "models/paged_list_model.h"
#include "support/fire_and_forget.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <concepts>

namespace lv {

// A paged list of T. A subclass supplies the fetch of one page and the roles:
//
//   class CatalogGridModel : public PagedList<ContentCard> {
//       QCoro::Task<ApiResult<Paged<ContentCard>>> fetchPage(int page) override;
//       QVariant data(const QModelIndex &index, int role) const override;
//       QHash<int, QByteArray> roleNames() const override;
//   };
//
// Pages are appended with row insertions; nothing resets the model per page.
// The first page's answer to a reload changes the rows shown in place.
template<typename T>
class PagedList : public PagedListModel
{
public:
    using PagedListModel::PagedListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }

    const QList<T> &items() const { return m_items; }

    // Replaces one row in place (a changed item, e.g. a toggled flag).
    void setItem(int row, T item)
    {
        if (row < 0 || row >= m_items.size())
            return;
        m_items[row] = std::move(item);
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at);
    }
    // Takes one row out (a removal the user made) or puts one back, at `row`
    // clamped to the list.
    void removeItem(int row)
    {
        if (row < 0 || row >= m_items.size())
            return;
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
        Q_EMIT changed();
    }
    void insertItem(int row, T item)
    {
        row = qBound(0, row, int(m_items.size()));
        beginInsertRows({}, row, row);
        m_items.insert(row, std::move(item));
        endInsertRows();
        Q_EMIT changed();
    }

protected:
    // One page, 1 for the first. It may outlive the model: the answer is then dropped.
    [[nodiscard]] virtual QCoro::Task<ApiResult<Paged<T>>> fetchPage(int page) = 0;

    // The rows of a later page that join the list: all of them, unless the
    // list holds each entry once and leaves out those it has.
    virtual QList<T> laterRows(const QList<T> &page) const { return page; }

    // The item of a valid row of this model, else nullptr.
    const T *itemAt(const QModelIndex &index) const
    {
        return checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
            ? &m_items.at(index.row())
            : nullptr;
    }

private:
    void startFetch(int page, quint64 generation) override
    {
        fireAndForget(run(page, generation), QStringLiteral("paged list: page %1").arg(page));
    }

    void dropRows() override
    {
        if (m_items.isEmpty())
            return;
        beginRemoveRows({}, 0, int(m_items.size()) - 1);
        m_items.clear();
        endRemoveRows();
    }

    [[nodiscard]] QCoro::Task<> run(int page, quint64 generation)
    {
        QPointer<PagedListModel> self(this);
        QCoro::Task<ApiResult<Paged<T>>> fetching = fetchPage(page);
        const ApiResult<Paged<T>> result = co_await std::move(fetching);
        if (!self || !acceptAnswer(generation))
            co_return;
        if (const ApiFailure *failure = result.failure()) {
            pageFailed(FailureText::of(*failure));
            co_return;
        }
        const Paged<T> &data = result.success()->data;
        const int before = int(m_items.size());
        if (page == 1)
            replaceRows(data.items);
        else
            appendRows(laterRows(data.items));
        const bool ended = emptyPageEndsList() && data.items.isEmpty();
        pageArrived(data.hasMore && !ended, int(m_items.size()) - before);
    }

    void appendRows(const QList<T> &rows)
    {
        if (rows.isEmpty())
            return;
        const int first = int(m_items.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        m_items.append(rows);
        endInsertRows();
    }

    // The rows both lists have change in place (only those that differ), the
    // rest go or come.
    void replaceRows(const QList<T> &rows)
    {
        const int shared = int(qMin(m_items.size(), rows.size()));
        for (int row = 0; row < shared; ++row) {
            if constexpr (std::equality_comparable<T>) {
                if (m_items.at(row) == rows.at(row))
                    continue;
            }
            m_items[row] = rows.at(row);
            Q_EMIT dataChanged(index(row), index(row));
        }
        if (m_items.size() > shared) {
            beginRemoveRows({}, shared, int(m_items.size()) - 1);
            m_items.resize(shared);
            endRemoveRows();
        }
        appendRows(rows.mid(shared));
    }

    QList<T> m_items;
};

} // namespace lv
