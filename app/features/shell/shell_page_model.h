#pragma once

#include "features/shell/shell_provider.h"
#include "features/shell/shell_routes.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>

namespace lv {

class ShellProvider;

// The shell's page navigator as a list model: one row per history entry and
// one per plain route above it, keyed, so a page keeps its view (and state)
// while pages are pushed or dropped around it. A dropped row stays, marked
// "leaving", for exitDurationMs (its fade-out) and is removed afterwards.
class ShellPageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lv::ShellProvider *provider READ provider WRITE setProvider NOTIFY providerChanged)
    Q_PROPERTY(int exitDurationMs READ exitDurationMs WRITE setExitDurationMs NOTIFY exitDurationMsChanged)
    Q_PROPERTY(int count READ rowCountForViews NOTIFY countChanged)
    // The key of the row on top (what takes the focus).
    Q_PROPERTY(qint64 topKey READ topKey NOTIFY topKeyChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        PageIdRole,
        IsTabRootRole,
        IsPlainRole,
        SidebarModeRole,
        ViewUrlRole,
        ViewPropertiesRole,
        ViewTitleRole,
        LeavingRole,
    };

    explicit ShellPageModel(QObject *parent = nullptr);

    ShellProvider *provider() const { return m_provider; }
    void setProvider(ShellProvider *provider);
    int exitDurationMs() const { return m_exitDurationMs; }
    void setExitDurationMs(int ms);
    qint64 topKey() const { return m_topKey; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int rowCountForViews() const { return int(m_rows.size()); }

    // Page ids of the page rows in order, leaving rows included (tests).
    QList<qint64> pageIds() const;
    QList<qint64> leavingIds() const;

Q_SIGNALS:
    void providerChanged();
    void exitDurationMsChanged();
    void countChanged();
    void topKeyChanged();

private:
    struct Row
    {
        qint64 key; // the page id, or a plain route's negative key
        qint64 pageId;
        bool plain = false;
        SidebarMode mode = SidebarMode::Main;
        ShellRoutes::View view;
        bool leaving = false;
    };

    void sync();
    QList<Row> wantedRows() const;
    void removeLeaving(qint64 key);
    qsizetype rowOf(qint64 key) const;

    QPointer<ShellProvider> m_provider;
    QList<QMetaObject::Connection> m_connections;
    QList<Row> m_rows;
    int m_exitDurationMs = 200;
    qint64 m_topKey = 0;
};

} // namespace lv
