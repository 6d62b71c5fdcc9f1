#pragma once

#include <QList>
#include <QVariant>

namespace lv {

// A list of gadgets as QML reads it: one QVariant per element.
template<typename T>
QVariantList variantListOf(const QList<T> &list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const T &value : list)
        out.append(QVariant::fromValue(value));
    return out;
}

} // namespace lv
