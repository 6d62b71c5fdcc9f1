/*
 * Turns content cards into the roles that poster grids and rows draw, for a paged listing and for
 * a plain list. Both models answer data() through CardRoles::data(), so a card looks the same in
 * either, except that the paged one can hide the free badge.
 */
#include "catalog_card_model.h"

#include "features/home/post_item.h"

#include <QSet>

namespace lv {

QVariant CardRoles::data(const ContentCard &card, int role, bool hideFree)
{
    switch (role) {
    case CardIdRole: return card.id;
    case TypeRole: return card.type == ContentType::series ? QStringLiteral("series") : QStringLiteral("movies");
    case TitleRole: return card.title;
    case PosterRole: return card.posterUrl.value_or(QString());
    // A missing year or rating gives an invalid QVariant, so the view can tell it from a real
    // value.
    case YearRole: return card.year ? QVariant(QString::number(*card.year)) : QVariant();
    case ImdbRole: return card.ratings.imdb ? QVariant(*card.ratings.imdb) : QVariant();
    case IsFreeRole: return card.isFree && !hideFree;
    case ItemRole: return QVariant::fromValue(PostItem::fromCard(card, {.hideFree = hideFree, .updateReason = std::nullopt}));
    default: return {};
    }
}

QHash<int, QByteArray> CardRoles::names()
{
    return {{CardIdRole, "cardId"}, {TypeRole, "type"},   {TitleRole, "title"},   {PosterRole, "poster"},
            {YearRole, "year"},     {ImdbRole, "imdb"},   {IsFreeRole, "isFree"}, {ItemRole, "item"}};
}

CatalogCardModel::CatalogCardModel(Fetch fetch, QObject *parent) : PagedList(parent), m_fetch(std::move(fetch))
{
    setEmptyPageEndsList(true);
    // The rows stay while a new listing loads and go when it fails.
    setFailedFirstPageEmpties(true);
}

QVariant CatalogCardModel::data(const QModelIndex &index, int role) const
{
    const ContentCard *card = itemAt(index);
    return card ? CardRoles::data(*card, role, m_hideFree) : QVariant();
}

// Ids are noted as they are taken, so repeats within the page go too: with 1, 2, 3 listed, a page
// of 3, 4, 4 adds only one card, 4.
QList<ContentCard> CatalogCardModel::laterRows(const QList<ContentCard> &page) const
{
    QSet<qint64> listed;
    for (const ContentCard &card : items())
        listed.insert(card.id);
    QList<ContentCard> fresh;
    for (const ContentCard &card : page) {
        if (!listed.contains(card.id)) {
            listed.insert(card.id);
            fresh.append(card);
        }
    }
    return fresh;
}

void CatalogCardModel::setHideFree(bool hide)
{
    if (hide == m_hideFree)
        return;
    m_hideFree = hide;
    // Only these two roles depend on the flag. Without rows there is no valid index range to
    // report.
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1), {CardRoles::IsFreeRole, CardRoles::ItemRole});
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    const ContentCard *card = itemAt(index);
    return card ? CardRoles::data(*card, role, false) : QVariant();
}

} // namespace lv
