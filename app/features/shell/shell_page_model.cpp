/*
 * Turns the provider's page history, with the plain routes above each page, into rows for a view.
 * Whenever either source changes, sync() compares the wanted rows with the present ones by key,
 * appends new rows, updates changed ones and marks vanished ones as leaving. A leaving row stays
 * in the model for the exit duration and is then removed, so the rows can briefly outnumber the
 * wanted ones. The top key is taken from the wanted rows alone.
 */
#include "features/shell/shell_page_model.h"

#include "features/shell/shell_navigator.h"
#include "features/shell/shell_provider.h"

#include <QSet>
#include <QTimer>

namespace lv {

ShellPageModel::ShellPageModel(QObject *parent) : QAbstractListModel(parent) { }

void ShellPageModel::setProvider(ShellProvider *provider)
{
    if (m_provider == provider)
        return;
    // The old connections go first, or the former provider would go on triggering syncs.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_provider = provider;
    if (m_provider) {
        m_connections << connect(m_provider, &ShellProvider::changed, this, &ShellPageModel::sync);
        // Plain routes live on the application's one shell.
        if (m_provider == &ShellProvider::instance())
            m_connections << connect(&ShellNavigator::instance(), &ShellNavigator::changed, this,
                                     &ShellPageModel::sync);
    }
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
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KeyRole: return row.key;
    case PageIdRole: return row.pageId;
    // Page id 0 stands for the tab root. A plain route on it carries the same page id, hence the
    // test for plain.
    case IsTabRootRole: return !row.plain && row.pageId == 0;
    case IsPlainRole: return row.plain;
    case SidebarModeRole: return QVariant::fromValue(row.mode);
    case ViewUrlRole: return row.view.url;
    case ViewPropertiesRole: return row.view.properties;
    case ViewTitleRole: return row.view.title;
    case LeavingRole: return row.leaving;
    default: return {};
    }
}

QHash<int, QByteArray> ShellPageModel::roleNames() const
{
    return {{KeyRole, "key"},
            {PageIdRole, "pageId"},
            {IsTabRootRole, "isTabRoot"},
            {IsPlainRole, "isPlain"},
            {SidebarModeRole, "sidebarMode"},
            {ViewUrlRole, "viewUrl"},
            {ViewPropertiesRole, "viewProperties"},
            {ViewTitleRole, "viewTitle"},
            {LeavingRole, "leaving"}};
}

QList<qint64> ShellPageModel::pageIds() const
{
    QList<qint64> ids;
    for (const Row &row : m_rows)
        if (!row.plain)
            ids.append(row.pageId);
    return ids;
}

QList<qint64> ShellPageModel::leavingIds() const
{
    QList<qint64> ids;
    for (const Row &row : m_rows)
        if (row.leaving && !row.plain)
            ids.append(row.pageId);
    return ids;
}

qsizetype ShellPageModel::rowOf(qint64 key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).key == key)
            return i;
    return -1;
}

QList<ShellPageModel::Row> ShellPageModel::wantedRows() const
{
    QList<Row> rows;
    if (!m_provider)
        return rows;
    const bool withPlain = m_provider == &ShellProvider::instance();
    for (const ShellSnapshot &page : m_provider->history()) {
        // A page uses its id as its key, while a plain route has a negative key of its own, so the
        // two do not clash in the lookups by key.
        Row row{page.id, page.id, false, page.sidebarMode, {}, false};
        // The tab root keeps an empty view. A page for which no view is found gets an empty one
        // too, so its row still exists.
        if (page.id != 0)
            row.view = ShellRoutes::viewOf(page, *m_provider).value_or(ShellRoutes::View{});
        rows.append(row);
        if (!withPlain)
            continue;
        // Plain routes come directly after their page in the order they were pushed, which makes
        // the last wanted row the one on top.
        for (const ShellNavigator::Plain &plain : ShellNavigator::instance().plainRoutes()) {
            if (plain.pageId != page.id)
                continue;
            ShellRoutes::View view{ShellRoutes::plainUrl(plain.route), plain.properties, {}};
            rows.append(Row{plain.key, plain.pageId, true, page.sidebarMode, view, false});
        }
    }
    return rows;
}

// With rows 0 and 5 and wanted 0 and 7, row 5 is marked leaving and 7 is appended, giving 0, 5, 7
// until the exit time has passed and 0, 7 after it.
void ShellPageModel::sync()
{
    const qsizetype before = m_rows.size();
    const QList<Row> wanted = wantedRows();
    QSet<qint64> present;
    for (const Row &row : wanted)
        present.insert(row.key);

    // Dropped rows fade out before their views go.
    QList<qint64> dropped;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        // A row already leaving has its removal scheduled; taking it again would start a second
        // timer.
        if (row.leaving || present.contains(row.key))
            continue;
        row.leaving = true;
        dropped.append(row.key);
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at, {LeavingRole});
    }

    // Keys of new rows are always new (page ids grow, plain keys fall) and new
    // rows are pushed on top, so a row new to the model goes last.
    for (const Row &row : wanted) {
        const qsizetype at = rowOf(row.key);
        if (at < 0) {
            beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
            m_rows.append(row);
            endInsertRows();
            continue;
        }
        Row &have = m_rows[at];
        // Only real differences are signalled, so a provider change that does not concern a row
        // leaves its view alone.
        if (have.mode != row.mode || have.view.url != row.view.url || have.view.properties != row.view.properties
            || have.view.title != row.view.title) {
            have.mode = row.mode;
            have.view = row.view;
            const QModelIndex changed = index(int(at));
            Q_EMIT dataChanged(changed, changed, {SidebarModeRole, ViewUrlRole, ViewPropertiesRole, ViewTitleRole});
        }
    }

    // Removal waits until the loops above are done. The timers keep the key and not the row
    // number, which may have shifted by then, and they die with the model.
    for (const qint64 key : dropped) {
        if (m_exitDurationMs <= 0)
            removeLeaving(key);
        else
            QTimer::singleShot(m_exitDurationMs, this, [this, key] { removeLeaving(key); });
    }
    // Covers the net change of this pass. An immediate removal has already signalled its own, so
    // one row added and one removed at once adds no signal here.
    if (m_rows.size() != before)
        Q_EMIT countChanged();
    // Not the last of m_rows, which may be a row on its way out. With nothing wanted the key is 0.
    const qint64 top = wanted.isEmpty() ? 0 : wanted.last().key;
    if (top != m_topKey) {
        m_topKey = top;
        Q_EMIT topKeyChanged();
    }
}

void ShellPageModel::removeLeaving(qint64 key)
{
    const qsizetype at = rowOf(key);
    // The row may be gone when a timer fires, and one that is not leaving must stay.
    if (at < 0 || !m_rows.at(at).leaving)
        return;
    beginRemoveRows({}, int(at), int(at));
    m_rows.removeAt(at);
    endRemoveRows();
    Q_EMIT countChanged();
}

} // namespace lv
