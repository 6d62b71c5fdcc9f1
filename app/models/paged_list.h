#pragma once

#include "api/api_result.h"
#include "api/failure_text.h"
#include "models/paged.h"
#include "models/paged_list_model.h"
#include "support/fire_and_forget.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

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

protected:
    // One page, 1 for the first. It may outlive the model: the answer is then dropped.
    [[nodiscard]] virtual QCoro::Task<ApiResult<Paged<T>>> fetchPage(int page) = 0;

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
        if (!data.items.isEmpty()) {
            const int first = int(m_items.size());
            beginInsertRows({}, first, first + int(data.items.size()) - 1);
            m_items.append(data.items);
            endInsertRows();
        }
        pageArrived(data.hasMore, int(data.items.size()));
    }

    QList<T> m_items;
};

} // namespace lv
