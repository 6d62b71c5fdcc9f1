#include "catalog_card_model.h"

#include "features/home/post_item.h"

namespace lv {

QVariant CatalogCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ContentCard &card = m_cards.at(index.row());
    switch (role) {
    case CardIdRole: return card.id;
    case TypeRole: return card.type == ContentType::series ? QStringLiteral("series") : QStringLiteral("movies");
    case TitleRole: return card.title;
    case PosterRole: return card.posterUrl.value_or(QString());
    case YearRole: return card.year ? QVariant(QString::number(*card.year)) : QVariant();
    case ImdbRole: return card.ratings.imdb ? QVariant(*card.ratings.imdb) : QVariant();
    case IsFreeRole: return card.isFree && !m_hideFree;
    case ItemRole: return QVariant::fromValue(PostItem::fromCard(card, {.hideFree = m_hideFree, .updateReason = std::nullopt}));
    default: return {};
    }
}

QHash<int, QByteArray> CatalogCardModel::roleNames() const
{
    return {{CardIdRole, "cardId"}, {TypeRole, "type"},   {TitleRole, "title"},   {PosterRole, "poster"},
            {YearRole, "year"},     {ImdbRole, "imdb"},   {IsFreeRole, "isFree"}, {ItemRole, "item"}};
}

void CatalogCardModel::replace(const QList<ContentCard> &cards)
{
    if (!m_cards.isEmpty()) {
        beginRemoveRows({}, 0, int(m_cards.size()) - 1);
        m_cards.clear();
        endRemoveRows();
    }
    append(cards);
    if (cards.isEmpty())
        Q_EMIT countChanged();
}

void CatalogCardModel::append(const QList<ContentCard> &cards)
{
    if (cards.isEmpty())
        return;
    const int first = int(m_cards.size());
    beginInsertRows({}, first, first + int(cards.size()) - 1);
    m_cards.append(cards);
    endInsertRows();
    Q_EMIT countChanged();
}

void CatalogCardModel::setHideFree(bool hide)
{
    if (hide == m_hideFree)
        return;
    m_hideFree = hide;
    if (!m_cards.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_cards.size()) - 1), {IsFreeRole, ItemRole});
}

} // namespace lv
