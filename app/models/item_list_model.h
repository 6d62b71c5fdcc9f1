#pragma once

#include <QAbstractListModel>
#include <QList>

namespace lv {

// What every item list shows QML beside its rows: their count, announced
// when rows come or go (a template cannot declare properties or signals).
class CountedListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

Q_SIGNALS:
    void countChanged();
};

// A list model over a list of T, changed row by row: insertions, removals and
// changed rows, never a reset. A new list changes the rows both lists have in
// place, so their delegates (and the keyboard focus on one) stay, and removes
// or adds the rest. A subclass gives the roles.
template<typename T>
class ItemListModel : public CountedListModel
{
public:
    using CountedListModel::CountedListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    int count() const { return int(m_items.size()); }
    const QList<T> &items() const { return m_items; }

    void replace(const QList<T> &items)
    {
        const int shared = int(qMin(m_items.size(), items.size()));
        if (shared > 0) {
            for (int row = 0; row < shared; ++row)
                m_items[row] = items.at(row);
            Q_EMIT dataChanged(index(0), index(shared - 1));
        }
        if (m_items.size() > shared) {
            beginRemoveRows({}, shared, int(m_items.size()) - 1);
            m_items.resize(shared);
            endRemoveRows();
            announceCount();
        } else if (items.size() > shared) {
            append(items.mid(shared));
        }
    }
    void append(const QList<T> &items)
    {
        if (items.isEmpty())
            return;
        const int first = int(m_items.size());
        beginInsertRows({}, first, first + int(items.size()) - 1);
        m_items.append(items);
        endInsertRows();
        announceCount();
    }
    // At `row`, clamped to the list.
    void insert(int row, const T &item)
    {
        row = qBound(0, row, int(m_items.size()));
        beginInsertRows({}, row, row);
        m_items.insert(row, item);
        endInsertRows();
        announceCount();
    }
    void removeAt(int row)
    {
        if (row < 0 || row >= m_items.size())
            return;
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
        announceCount();
    }
    void setAt(int row, const T &item)
    {
        if (row < 0 || row >= m_items.size())
            return;
        m_items[row] = item;
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at);
    }

protected:
    // The item of a valid row of this model, else nullptr.
    const T *itemAt(const QModelIndex &index) const
    {
        return checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
            ? &m_items.at(index.row())
            : nullptr;
    }
    // The number of rows changed.
    virtual void announceCount() { Q_EMIT countChanged(); }

private:
    QList<T> m_items;
};

} // namespace lv
