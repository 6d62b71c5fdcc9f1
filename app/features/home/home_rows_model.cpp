#include "features/home/home_rows_model.h"

#include "features/home/home_row_views.h"
#include "models/variant_list.h"

#include <QSet>

namespace lv {

namespace {

QVariant optionalVariant(const std::optional<ArchiveInfo> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

int itemCount(const HomeWidget &row)
{
    return std::visit(
        [](const auto &w) {
            if constexpr (requires { w.slides; })
                return int(w.slides.size());
            else
                return int(w.items.size());
        },
        row.kind());
}

} // namespace

HomeRowsModel::HomeRowsModel(QObject *parent) : QAbstractListModel(parent) { }

int HomeRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

HomeRowsModel::RowKind HomeRowsModel::kindOf(const HomeWidget &row)
{
    return RowKind(row.kind().index());
}

QVariant HomeRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HomeWidget &row = m_rows.at(index.row());
    switch (role) {
    case KindRole: return QVariant::fromValue(kindOf(row));
    case RowIdRole: return row.id();
    case TitleRole: return row.title().value_or(QString());
    case ItemCountRole: return itemCount(row);
    case PostsRole:
        if (const auto *w = row.as<ContentRowWidget>())
            return variantListOf(RowViews::cards(*w));
        if (const auto *w = row.as<SeriesUpdatesWidget>())
            return variantListOf(RowViews::updates(*w));
        return QVariantList();
    case RankedRole:
        if (const auto *w = row.as<ContentRowWidget>())
            return RowViews::ranked(*w);
        return false;
    case ArchiveRole:
        if (const auto *w = row.as<ContentRowWidget>())
            return optionalVariant(RowViews::archive(w->archive));
        if (const auto *w = row.as<SeriesUpdatesWidget>())
            return optionalVariant(RowViews::archive(w->archive));
        return {};
    case TilesRole:
        if (const auto *w = row.as<TermRowWidget>())
            return variantListOf(RowViews::terms(*w));
        if (const auto *w = row.as<TopicRowWidget>())
            return variantListOf(RowViews::topics(*w));
        return QVariantList();
    case TaxonomyRole:
        if (const auto *w = row.as<TermRowWidget>())
            return RowViews::taxonomy(*w);
        return QStringLiteral("genres");
    case HeroItemsRole:
        if (const auto *w = row.as<HeroWidget>())
            return variantListOf(RowViews::heroes(*w));
        return QVariantList();
    case SlidesRole:
        if (const auto *w = row.as<ImageSliderWidget>())
            return variantListOf(RowViews::slides(*w));
        return QVariantList();
    case ContinueItemsRole:
        if (const auto *w = row.as<ContinueWatchingWidget>())
            return variantListOf(RowViews::continueItems(*w));
        return QVariantList();
    }
    return {};
}

QHash<int, QByteArray> HomeRowsModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {RowIdRole, "rowId"},
        {TitleRole, "title"},
        {PostsRole, "posts"},
        {RankedRole, "ranked"},
        {ArchiveRole, "archive"},
        {TilesRole, "tiles"},
        {TaxonomyRole, "taxonomy"},
        {HeroItemsRole, "heroItems"},
        {SlidesRole, "slides"},
        {ContinueItemsRole, "continueItems"},
        {ItemCountRole, "itemCount"},
    };
}

void HomeRowsModel::sync(const QList<HomeWidget> &next)
{
    const int before = count();
    // Rows that go, from the end so the indexes stay valid.
    QSet<QString> kept;
    for (const HomeWidget &row : next)
        kept.insert(row.id());
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (kept.contains(m_rows.at(i).id()))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Then position by position: keep, move up from further down, or insert.
    for (int i = 0; i < next.size(); ++i) {
        const QString &id = next.at(i).id();
        if (i < m_rows.size() && m_rows.at(i).id() == id) {
            m_rows[i] = next.at(i);
            Q_EMIT dataChanged(index(i), index(i));
            continue;
        }
        int from = -1;
        for (int j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows.at(j).id() == id) {
                from = j;
                break;
            }
        }
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            m_rows[i] = next.at(i);
            Q_EMIT dataChanged(index(i), index(i));
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, next.at(i));
            endInsertRows();
        }
    }
    // Repeated ids left over at the end.
    if (m_rows.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(m_rows.size()) - 1);
        m_rows.erase(m_rows.begin() + next.size(), m_rows.end());
        endRemoveRows();
    }
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace lv
