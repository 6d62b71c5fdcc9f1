/*
 * Ties views and state holders to the shell page around them by walking up the item tree to the
 * nearest ShellPageScope. An attached object repeats that walk when an item between it and the
 * scope is reparented, while a PageScopedHolder looks once, on completion, and registers itself
 * with the scope. The scope's destructor then disposes the registered holders that still exist.
 */
#include "features/shell/shell_page_scope.h"

namespace lv {

ShellPageScope::ShellPageScope(QQuickItem *parent) : QQuickItem(parent) { }

ShellPageScope::~ShellPageScope()
{
    // Before the page's own views and objects go.
    for (const QPointer<PageScopedHolder> &holder : std::as_const(m_holders))
        if (holder)
            holder->dispose();
}

void ShellPageScope::setPageId(int id)
{
    if (m_pageId == id)
        return;
    m_pageId = id;
    Q_EMIT pageIdChanged();
}

void ShellPageScope::setPageVisible(bool visible)
{
    if (m_pageVisible == visible)
        return;
    m_pageVisible = visible;
    Q_EMIT pageVisibleChanged();
}

// Starts with the object itself, so a scope passed in is its own answer and nested scopes give the
// innermost. The climb follows parentItem(), the visual parent, which can differ from the QObject
// parent.
ShellPageScope *ShellPageScope::of(const QObject *object)
{
    // An object declared inside an item has that item as its QObject parent.
    while (object && !qobject_cast<const QQuickItem *>(object))
        object = object->parent();
    for (auto *item = qobject_cast<const QQuickItem *>(object); item; item = item->parentItem()) {
        if (auto *scope = qobject_cast<ShellPageScope *>(const_cast<QQuickItem *>(item)))
            return scope;
    }
    return nullptr;
}

ShellPageScopeAttached *ShellPageScope::qmlAttachedProperties(QObject *object)
{
    return new ShellPageScopeAttached(object);
}

void ShellPageScope::adopt(PageScopedHolder *holder)
{
    // A destroyed holder leaves a null QPointer behind; clearing those here keeps the list from
    // growing as holders come and go.
    m_holders.removeAll(nullptr);
    if (!m_holders.contains(holder))
        m_holders.append(holder);
}

ShellPageScopeAttached::ShellPageScopeAttached(QObject *attachee) : QObject(attachee), m_attachee(attachee)
{
    resolve();
}

void ShellPageScopeAttached::resolve()
{
    // The items above may have changed, so the old links go first; otherwise repeated passes would
    // pile up duplicates and keep listening to items no longer above.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();

    ShellPageScope *scope = ShellPageScope::of(m_attachee);
    const bool moved = scope != m_scope;
    m_scope = scope;
    if (m_scope) {
        m_connections << connect(m_scope, &ShellPageScope::pageIdChanged, this, &ShellPageScopeAttached::changed);
        m_connections << connect(m_scope, &ShellPageScope::pageVisibleChanged, this,
                                 &ShellPageScopeAttached::changed);
        m_connections << connect(m_scope, &QObject::destroyed, this, &ShellPageScopeAttached::resolve);
    }
    // A view is parented after it is made (loaders, repeaters): look again when
    // it or any item above it below the scope moves.
    const QObject *object = m_attachee;
    while (object && !qobject_cast<const QQuickItem *>(object))
        object = object->parent();
    for (auto *item = qobject_cast<const QQuickItem *>(object); item && item != m_scope; item = item->parentItem())
        m_connections << connect(item, &QQuickItem::parentChanged, this, &ShellPageScopeAttached::resolve);
    if (moved)
        Q_EMIT changed();
}

PageScopedHolder::PageScopedHolder(QObject *parent) : QObject(parent) { }

void PageScopedHolder::componentComplete()
{
    m_scope = ShellPageScope::of(this);
    if (!m_scope)
        return;
    m_scope->adopt(this);
    connect(m_scope, &ShellPageScope::pageIdChanged, this, &PageScopedHolder::pageChanged);
    connect(m_scope, &ShellPageScope::pageVisibleChanged, this, [this] {
        if (m_disposed)
            return;
        Q_EMIT pageChanged();
        pageVisibilityChanged(pageVisible());
    });
    Q_EMIT pageChanged();
    // Only a page already in view is reported; a holder that starts hidden gets no call until its
    // page is shown.
    if (pageVisible())
        pageVisibilityChanged(true);
}

void PageScopedHolder::dispose()
{
    if (m_disposed)
        return;
    // Set before the hook runs, so a nested dispose() returns at once and isDisposed() is already
    // true inside disposed().
    m_disposed = true;
    disposed();
}

} // namespace lv
