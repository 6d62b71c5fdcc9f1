/*
 * Keeps a list of plain routes, each tied by id to the provider page that was on top when it was
 * added. Going back closes such a route first and falls through to the provider otherwise. When
 * the provider changes, routes whose page has left its history are dropped.
 */
#include "features/shell/shell_navigator.h"

#include "features/shell/shell_provider.h"

#include <QSet>

namespace lv {

ShellNavigator::ShellNavigator(ShellProvider &shell) : m_shell(shell)
{
    connect(&m_shell, &ShellProvider::changed, this, [this] {
        // Dropping comes before the signal, so its listeners do not see routes of vanished pages.
        dropOrphans();
        Q_EMIT changed();
    });
}

ShellNavigator &ShellNavigator::instance()
{
    static ShellNavigator *navigator = new ShellNavigator(ShellProvider::instance());
    return *navigator;
}

ShellNavigator *ShellNavigator::create(QQmlEngine *, QJSEngine *)
{
    ShellNavigator *navigator = &instance();
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

void ShellNavigator::push(PlainRoute route, const QVariantMap &properties)
{
    m_plain.append({m_nextKey--, m_shell.topPageId(), route, properties});
    Q_EMIT changed();
}

void ShellNavigator::replace(PlainRoute route, const QVariantMap &properties)
{
    // The replaced route hands down its flag: one pushed over a page can still be popped back to
    // that page, while one that took the page's place cannot.
    bool replacesPage = true;
    if (hasPlainRouteOnTop())
        replacesPage = m_plain.takeLast().replacesPage;
    m_plain.append({m_nextKey--, m_shell.topPageId(), route, properties, replacesPage});
    Q_EMIT changed();
}

bool ShellNavigator::hasPlainRouteOnTop() const
{
    return !m_plain.isEmpty() && m_plain.last().pageId == m_shell.topPageId();
}

bool ShellNavigator::pop()
{
    if (!hasPlainRouteOnTop() || m_plain.last().replacesPage)
        return false;
    m_plain.removeLast();
    Q_EMIT changed();
    return true;
}

void ShellNavigator::back()
{
    if (!pop())
        m_shell.goBack();
}

bool ShellNavigator::canGoBack() const
{
    return (hasPlainRouteOnTop() && !m_plain.last().replacesPage) || m_shell.canGoBack();
}

bool ShellNavigator::showsBackButton() const
{
    return (hasPlainRouteOnTop() && !m_plain.last().replacesPage) || m_shell.showsBackButton();
}

void ShellNavigator::dropOrphans()
{
    QSet<qint64> pages;
    for (const ShellSnapshot &page : m_shell.history())
        pages.insert(page.id);
    m_plain.removeIf([&](const Plain &plain) { return !pages.contains(plain.pageId); });
}

} // namespace lv
