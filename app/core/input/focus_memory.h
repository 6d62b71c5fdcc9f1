#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>

namespace lv::focus {

// The controls that had the focus, the latest first, so that a region or a
// page gets back the one it last had. Controls that are gone drop out; the
// list holds at most one entry per live control.
class FocusMemory
{
public:
    void remember(QQuickItem *control);
    // The latest control inside `scope` (or `scope` itself) that can take
    // the focus now; null when none.
    QQuickItem *lastIn(const QQuickItem *scope) const;
    void clear() { m_latest.clear(); }

private:
    QList<QPointer<QQuickItem>> m_latest;
};

} // namespace lv::focus
