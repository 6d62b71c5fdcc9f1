#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>

#include <functional>

namespace lv::test {

// Every row of a feed view and every card of its rows built and kept: the
// focus graph tells items apart by identity, and a view remaking what it
// scrolled away makes new ones.
inline void keepRowsBuilt(QQuickWindow &window, QQuickItem *rows)
{
    rows->setProperty("cacheBuffer", 100000);
    QQuickTest::qWaitForPolish(&window);
    const std::function<void(QQuickItem *)> keep = [&keep](QQuickItem *item) {
        if (item->objectName() == QLatin1String("rowList"))
            item->setProperty("cacheBuffer", 100000);
        for (QQuickItem *child : item->childItems())
            keep(child);
    };
    keep(rows);
    QQuickTest::qWaitForPolish(&window);
}

} // namespace lv::test
