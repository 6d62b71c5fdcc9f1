#pragma once

#include "models/item_list_model.h"

#include <QList>

namespace lv {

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
