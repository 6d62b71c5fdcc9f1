/*
 * Presents navigation entries as rows and keeps them in step with the shell provider. Whatever
 * changes, the provider or the model's own configuration, ends in sync(), which works out the
 * wanted entries, the shown mode and the selected row and compares them with the stored copies.
 * Different entries or a different mode reset the model; a mere move of the selection touches at
 * most two rows.
 */
#include "features/shell/nav_item_model.h"

#include "features/shell/shell_provider.h"

namespace lv {

NavItemModel::NavItemModel(QObject *parent) : NavItemModel(ShellProvider::instance(), parent) { }

// The provider is held by reference and must outlive the model. The first sync fills the rows, as
// no signal has arrived yet.
NavItemModel::NavItemModel(ShellProvider &shell, QObject *parent) : QAbstractListModel(parent), m_shell(shell)
{
    connect(&m_shell, &ShellProvider::changed, this, &NavItemModel::sync);
    sync();
}

void NavItemModel::setFollowsActiveMode(bool follows)
{
    if (m_follows == follows)
        return;
    m_follows = follows;
    Q_EMIT configChanged();
    sync();
}

void NavItemModel::setMode(SidebarMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT configChanged();
    sync();
}

QList<NavItem> NavItemModel::wanted() const
{
    if (m_follows)
        return m_shell.getActiveNavItems();
    // Any mode other than Profile lists the main tabs.
    return m_mode == SidebarMode::Profile ? ProfileModule::navItems() : MainModule::navItems();
}

int NavItemModel::selectedRow() const
{
    const SidebarMode shown = m_follows ? m_shell.sidebarMode() : m_mode;
    // The provider's tab index counts only within its current mode. A model fixed to the other
    // mode therefore selects nothing, which is -1.
    return shown == m_shell.sidebarMode() ? m_shell.currentTabIndex() : -1;
}

void NavItemModel::sync()
{
    const QList<NavItem> items = wanted();
    const SidebarMode shown = m_follows ? m_shell.sidebarMode() : m_mode;
    const int selected = selectedRow();
    if (items != m_items || shown != m_shownMode) {
        const bool countChanges = items.size() != m_items.size();
        beginResetModel();
        m_items = items;
        m_shownMode = shown;
        // Set inside the reset together with the rows, so views that read again afterwards never
        // combine new entries with an old selection.
        m_selected = selected;
        endResetModel();
        if (countChanges)
            Q_EMIT countChanged();
        return;
    }
    if (selected == m_selected)
        return;
    const int before = m_selected;
    m_selected = selected;
    // Moving from row 1 to row 3 reports both, one to lose the mark and one to gain it. A value of
    // -1 on either side is skipped.
    for (const int row : {before, selected}) {
        if (row >= 0 && row < m_items.size())
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    }
}

int NavItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant NavItemModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NavItem &item = m_items.at(index.row());
    switch (role) {
    case TitleRole: return item.title;
    case IconRole: return item.icon.value_or(kDefaultGlyph);
    case LeadingRole: return item.leading;
    case SelectedRole: return index.row() == m_selected;
    case KindRole: return QVariant::fromValue(item.kind);
    case ScreenRole: return item.screen;
    default: return {};
    }
}

QHash<int, QByteArray> NavItemModel::roleNames() const
{
    return {{TitleRole, "title"}, {IconRole, "icon"},   {LeadingRole, "leading"},
            {SelectedRole, "selected"}, {KindRole, "kind"}, {ScreenRole, "screen"}};
}

} // namespace lv
