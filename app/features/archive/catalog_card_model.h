#pragma once

#include "models/item_list_model.h"
#include "models/paged_list.h"
#include "models/title_card_models.h"

#include <QQmlEngine>

#include <functional>

namespace lv {

// The roles of a title card as the poster grids and rows draw it.
namespace CardRoles {
enum Role {
    CardIdRole = Qt::UserRole + 1,
    TypeRole,
    TitleRole,
    PosterRole,
    YearRole,
    ImdbRole,
    IsFreeRole,
    ItemRole, // the PostItem the poster card draws
};
QVariant data(const ContentCard &card, int role, bool hideFree);
QHash<int, QByteArray> names();
} // namespace CardRoles

// The cards of a catalogue listing, paged: the feed that owns it supplies the
// fetch of a page. A later page adds only titles not listed yet, and a page
// without cards ends the listing whatever the service says.
class CatalogCardModel : public PagedList<ContentCard>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its feed")

public:
    using Role = CardRoles::Role;
    static constexpr Role IsFreeRole = CardRoles::IsFreeRole;
    using Fetch = std::function<QCoro::Task<ApiResult<Paged<ContentCard>>>(int page)>;

    explicit CatalogCardModel(Fetch fetch, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return CardRoles::names(); }

    const QList<ContentCard> &cards() const { return items(); }
    // The free badge is hidden while the listing is free-only.
    void setHideFree(bool hide);
    // Whether the answer of a fetch begun for `generation` will be taken.
    bool takes(quint64 generation) const { return acceptAnswer(generation); }

protected:
    QCoro::Task<ApiResult<Paged<ContentCard>>> fetchPage(int page) override { return m_fetch(page); }
    QList<ContentCard> laterRows(const QList<ContentCard> &page) const override;

private:
    Fetch m_fetch;
    bool m_hideFree = false;
};

// The cards of one answer (the titles of a live search), changed row by row.
class CardListModel : public ItemListModel<ContentCard>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its page's state")

public:
    using ItemListModel::ItemListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return CardRoles::names(); }
    const QList<ContentCard> &cards() const { return items(); }
};

} // namespace lv
