#include "features/shell/shell_page_model.h"

#include "features/shell/shell_provider.h"

#include <QSet>
#include <QTimer>

namespace lv {

ShellPageModel::ShellPageModel(QObject *parent) : QAbstractListModel(parent) { }

void ShellPageModel::setProvider(ShellProvider *provider)
{
    if (m_provider == provider)
        return;
    disconnect(m_connection);
    m_provider = provider;
    if (m_provider)
        m_connection = connect(m_provider, &ShellProvider::changed, this, &ShellPageModel::sync);
    sync();
    Q_EMIT providerChanged();
}

void ShellPageModel::setExitDurationMs(int ms)
{
    if (m_exitDurationMs == ms)
        return;
    m_exitDurationMs = ms;
    Q_EMIT exitDurationMsChanged();
}

int ShellPageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ShellPageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case PageIdRole: return row.id;
    case PageRole: return row.page;
    case LeavingRole: return row.leaving;
    default: return {};
    }
}

QHash<int, QByteArray> ShellPageModel::roleNames() const
{
    return {{PageIdRole, "pageId"}, {PageRole, "page"}, {LeavingRole, "leaving"}};
}

QList<qint64> ShellPageModel::pageIds() const
{
    QList<qint64> ids;
    for (const Row &row : m_rows)
        ids.append(row.id);
    return ids;
}

QList<qint64> ShellPageModel::leavingIds() const
{
    QList<qint64> ids;
    for (const Row &row : m_rows)
        if (row.leaving)
            ids.append(row.id);
    return ids;
}

qsizetype ShellPageModel::rowOf(qint64 id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

void ShellPageModel::sync()
{
    const qsizetype before = m_rows.size();
    QList<ShellSnapshot> history;
    if (m_provider)
        history = m_provider->history();
    QSet<qint64> present;
    for (const ShellSnapshot &page : history)
        present.insert(page.id);

    // Dropped pages fade out before their views go.
    QList<qint64> dropped;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        if (row.leaving || present.contains(row.id))
            continue;
        row.leaving = true;
        dropped.append(row.id);
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at, {LeavingRole});
    }

    // Page ids only grow, so a page new to the model always goes last.
    for (const ShellSnapshot &page : history) {
        const QVariantMap view = page.toVariantMap();
        const qsizetype at = rowOf(page.id);
        if (at < 0) {
            beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
            m_rows.append({page.id, view, false});
            endInsertRows();
        } else if (m_rows.at(at).page != view) {
            m_rows[at].page = view;
            const QModelIndex changed = index(int(at));
            Q_EMIT dataChanged(changed, changed, {PageRole});
        }
    }

    for (const qint64 id : dropped) {
        if (m_exitDurationMs <= 0)
            removeLeaving(id);
        else
            QTimer::singleShot(m_exitDurationMs, this, [this, id] { removeLeaving(id); });
    }
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

void ShellPageModel::removeLeaving(qint64 id)
{
    const qsizetype at = rowOf(id);
    if (at < 0 || !m_rows.at(at).leaving)
        return;
    beginRemoveRows({}, int(at), int(at));
    m_rows.removeAt(at);
    endRemoveRows();
    Q_EMIT countChanged();
}

} // namespace lv
