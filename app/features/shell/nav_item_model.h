#pragma once

#include "features/shell/shell_snapshot.h"

#include <QAbstractListModel>
#include <QQmlEngine>

namespace lv {

class ShellProvider;

// Sidebar entries as a list model: those of the top page's mode (following
// ShellProvider), or, with `mode` set, the fixed tabs of that mode (the tab
// root's stacks). A change of mode or of the entries resets the rows (no hover
// state carries over); a change of tab only updates "selected".
class NavItemModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // Follow the active mode (the default), or list the tabs of Main or Profile.
    Q_PROPERTY(bool followsActiveMode READ followsActiveMode WRITE setFollowsActiveMode NOTIFY configChanged)
    Q_PROPERTY(lv::Shell::SidebarMode mode READ mode WRITE setMode NOTIFY configChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, IconRole, LeadingRole, SelectedRole, KindRole, ScreenRole };

    explicit NavItemModel(QObject *parent = nullptr);
    // Tests give a provider of their own.
    NavItemModel(ShellProvider &shell, QObject *parent);

    bool followsActiveMode() const { return m_follows; }
    void setFollowsActiveMode(bool follows);
    SidebarMode mode() const { return m_mode; }
    void setMode(SidebarMode mode);
    int count() const { return int(m_items.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The glyph drawn for an entry without an icon of its own.
    static constexpr int kDefaultGlyph = 0xEA5C;

Q_SIGNALS:
    void configChanged();
    void countChanged();

private:
    void sync();
    QList<NavItem> wanted() const;
    int selectedRow() const;

    ShellProvider &m_shell;
    bool m_follows = true;
    SidebarMode m_mode = SidebarMode::Main;
    SidebarMode m_shownMode = SidebarMode::Main;
    QList<NavItem> m_items;
    int m_selected = -1;
};

} // namespace lv
