#pragma once

#include "models/item_list_model.h"

#include <QList>

namespace lv {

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

} // namespace lv
