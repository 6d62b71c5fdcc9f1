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

// Brings a list model's rows to `rows` in place: only the rows that differ
// are changed, the rest go from or come to the end; nothing is announced
// when the list is the same. Delegates of kept rows, and the focus on one,
// stay.
template<typename T>
void updateRows(ItemListModel<T> &model, const QList<T> &rows)
{
    const int shared = int(qMin(qsizetype(model.count()), rows.size()));
    for (int row = 0; row < shared; ++row)
        if (!(model.items().at(row) == rows.at(row)))
            model.setAt(row, rows.at(row));
    while (model.count() > rows.size())
        model.removeAt(model.count() - 1);
    if (rows.size() > shared)
        model.append(rows.mid(shared));
}

// Brings a list model's rows to `rows` in place. The rows both lists have at
// their start and at their end stay untouched; between them rows change in
// place as far as both lists reach, and the rest are removed or inserted
// there. So a removed entry is one removed row (its neighbours keep their
// delegates, and the focus on one), not a change of every row after it; and
// nothing is announced when the list is the same.
template<typename T>
void changeRows(ItemListModel<T> &model, const QList<T> &rows)
{
    const QList<T> old = model.items();
    const int oldCount = int(old.size());
    const int newCount = int(rows.size());
    int head = 0;
    while (head < oldCount && head < newCount && old.at(head) == rows.at(head))
        ++head;
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && old.at(oldCount - 1 - tail) == rows.at(newCount - 1 - tail))
        ++tail;
    const int oldMiddle = oldCount - head - tail;
    const int newMiddle = newCount - head - tail;
    const int shared = qMin(oldMiddle, newMiddle);
    for (int i = 0; i < shared; ++i)
        model.setAt(head + i, rows.at(head + i));
    for (int i = shared; i < oldMiddle; ++i)
        model.removeAt(head + shared);
    for (int i = shared; i < newMiddle; ++i)
        model.insert(head + i, rows.at(head + i));
}

} // namespace lv
