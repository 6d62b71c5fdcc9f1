/*
 * Presents a feed as a list model in which each row has a nested model for its cards. sync takes a
 * new feed and reaches it through insertRow, removeRowAt, moves and updateRow. m_rows and m_cards
 * run in parallel, so an insertion, removal or move must change both inside the same begin/end
 * pair. Role values are derived on demand by value, which lets updateRow compare the stored and
 * the new widget through the code that data uses.
 */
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
            // Decided at compile time for each widget type: one with a slides member is counted by
            // it, any other must have items.
            if constexpr (requires { w.slides; })
                return int(w.slides.size());
            else
                return int(w.items.size());
        },
        row.kind());
}

QVariantList cardsOf(const HomeWidget &row)
{
    if (const auto *w = row.as<ContentRowWidget>())
        return variantListOf(RowViews::cards(*w));
    if (const auto *w = row.as<SeriesUpdatesWidget>())
        return variantListOf(RowViews::updates(*w));
    if (const auto *w = row.as<TermRowWidget>())
        return variantListOf(RowViews::terms(*w));
    if (const auto *w = row.as<TopicRowWidget>())
        return variantListOf(RowViews::topics(*w));
    if (const auto *w = row.as<ContinueWatchingWidget>())
        return variantListOf(RowViews::continueItems(*w));
    // Hero and slider rows end here with no cards; their content goes out through HeroItemsRole
    // and SlidesRole.
    return {};
}

// The roles a row's view reads as values (its cards come as a model).
constexpr int kValueRoles[] = {
    HomeRowsModel::KindRole,     HomeRowsModel::RowIdRole,     HomeRowsModel::TitleRole,
    HomeRowsModel::RankedRole,   HomeRowsModel::ArchiveRole,   HomeRowsModel::TaxonomyRole,
    HomeRowsModel::HeroItemsRole, HomeRowsModel::SlidesRole,   HomeRowsModel::ItemCountRole,
};

} // namespace

QVariant RowCardsModel::data(const QModelIndex &index, int role) const
{
    const QVariant *card = itemAt(index);
    return card && role == CardRole ? *card : QVariant();
}

QHash<int, QByteArray> RowCardsModel::roleNames() const
{
    return {{CardRole, "modelData"}};
}

QVariant RowCardsModel::get(int row) const
{
    return row >= 0 && row < count() ? items().at(row) : QVariant();
}

void RowCardsModel::update(const QVariantList &cards)
{
    // Cards A, B, C becoming A, C share one card at each end, so the only change is the removal of
    // B. Cards are matched by QVariant equality, which needs the card types' own operator==.
    changeRows(*this, cards);
}

HomeRowsModel::HomeRowsModel(QObject *parent) : QAbstractListModel(parent) { }

int HomeRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

HomeRowsModel::RowKind HomeRowsModel::kindOf(const HomeWidget &row)
{
    // The kind is the position of the active alternative in the variant, so RowKind must list its
    // values in the variant's order. Reordering just one of them would mislabel rows without a
    // compile error.
    return RowKind(row.kind().index());
}

RowCardsModel *HomeRowsModel::cardsAt(int row) const
{
    return row >= 0 && row < m_cards.size() ? m_cards.at(row) : nullptr;
}

QVariant HomeRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The pointer stays the same as long as the row does, even when it moves. Changes to cards are
    // therefore announced by the nested model and not by dataChanged here.
    if (role == CardsRole)
        return QVariant::fromValue(m_cards.at(index.row()));
    return value(m_rows.at(index.row()), role);
}

QVariant HomeRowsModel::value(const HomeWidget &row, int role) const
{
    switch (role) {
    case KindRole: return QVariant::fromValue(kindOf(row));
    case RowIdRole: return row.id();
    case TitleRole: return row.title().value_or(QString());
    case ItemCountRole: return itemCount(row);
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
    }
    return {};
}

QHash<int, QByteArray> HomeRowsModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {RowIdRole, "rowId"},
        {TitleRole, "title"},
        {CardsRole, "cards"},
        {RankedRole, "ranked"},
        {ArchiveRole, "archive"},
        {TaxonomyRole, "taxonomy"},
        {HeroItemsRole, "heroItems"},
        {SlidesRole, "slides"},
        {ItemCountRole, "itemCount"},
    };
}

void HomeRowsModel::insertRow(int row, const HomeWidget &widget)
{
    auto *cards = new RowCardsModel(this);
    // Filled before the insertion is announced, so a view created by endInsertRows finds the cards
    // in place.
    cards->append(cardsOf(widget));
    beginInsertRows({}, row, row);
    m_rows.insert(row, widget);
    m_cards.insert(row, cards);
    endInsertRows();
}

void HomeRowsModel::removeRowAt(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    // A view going with the row may still read it during this turn.
    m_cards.takeAt(row)->deleteLater();
    endRemoveRows();
}

void HomeRowsModel::updateRow(int row, const HomeWidget &widget)
{
    // The comparison has to come before m_rows is overwritten, or both sides would be the new
    // widget and nothing would be announced.
    QList<int> changed;
    for (int role : kValueRoles)
        if (value(m_rows.at(row), role) != value(widget, role))
            changed.append(role);
    m_rows[row] = widget;
    m_cards.at(row)->update(cardsOf(widget));
    if (!changed.isEmpty())
        Q_EMIT dataChanged(index(row), index(row), changed);
}

void HomeRowsModel::sync(const QList<HomeWidget> &next)
{
    const int before = count();
    // Rows that go, from the end so the indexes stay valid.
    QSet<QString> kept;
    for (const HomeWidget &row : next)
        kept.insert(row.id());
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        if (!kept.contains(m_rows.at(i).id()))
            removeRowAt(i);
    // Then position by position: keep, move up from further down, or insert.
    for (int i = 0; i < next.size(); ++i) {
        // At this point rows 0 to i - 1 already carry the ids of `next` in order, which is why the
        // search below starts after i.
        const QString &id = next.at(i).id();
        if (i < m_rows.size() && m_rows.at(i).id() == id) {
            updateRow(i, next.at(i));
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
            // The row always moves up (from > i), so i is both the destination beginMoveRows
            // expects and the final index. With A, B, C becoming C, A, B, the first step moves C
            // from 2 to 0; A and B are then found in place.
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            m_cards.move(from, i);
            endMoveRows();
            updateRow(i, next.at(i));
        } else {
            insertRow(i, next.at(i));
        }
    }
    // Repeated ids left over at the end.
    while (m_rows.size() > next.size())
        removeRowAt(int(m_rows.size()) - 1);
    // Announced once, after all steps, and only for a net change: one row replaced by another
    // leaves the count as it was.
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace lv
