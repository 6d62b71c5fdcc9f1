#pragma once

#include "models/feed_models.h"
#include "models/item_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QVariant>

namespace lv {

// The cards of one feed row: role "modelData" the card's view model (a
// PostItem, TaxonomyItem or ContinueWatchingItemModel). A new list changes
// only the cards that differ, so the card views that stay keep their state
// (the keyboard focus, the row's scroll position).
class RowCardsModel : public ItemListModel<QVariant>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the cards of a feed row")

public:
    enum Role { CardRole = Qt::UserRole + 1 };

    using ItemListModel::ItemListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The card at `row`; undefined outside the list.
    Q_INVOKABLE QVariant get(int row) const;
    // Becomes `cards`, changed in place as changeRows says (a removed card
    // is a removed row, not a shift of the cards after it).
    void update(const QVariantList &cards);
};

// The rows of a feed as views draw them: one entry per row with its kind and
// the view models its row view is built with. Changes arrive as row
// insertions, removals, moves and data changes matched by row id, never as a
// reset, so a row view that stays keeps its state (its scroll position). A
// kept row announces only the roles whose values changed (none when the row
// is the same), and its cards are a RowCardsModel changed card by card.
class HomeRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the rows of a feed")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The row kinds a view is made for; RowKind.None for none.
    enum class RowKind { Hero, ContentRow, SeriesUpdates, TermRow, TopicRow, ImageSlider, ContinueWatching };
    Q_ENUM(RowKind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        RowIdRole,
        TitleRole,   // the row's title, empty when it has none
        // RowCardsModel: the posters of content and series-update rows, the
        // tiles of term and topic rows, the progress cards of continue
        // watching; empty for the other kinds.
        CardsRole,
        RankedRole,  // larger cards
        ArchiveRole, // ArchiveInfo, or undefined
        TaxonomyRole,
        HeroItemsRole, // HeroItemModel list
        SlidesRole,    // ImageSlide list
        ItemCountRole,
    };

    explicit HomeRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<HomeWidget> &rows() const { return m_rows; }
    // Becomes `next`: rows whose id stays are kept (moved and updated in place).
    void sync(const QList<HomeWidget> &next);

    static RowKind kindOf(const HomeWidget &row);
    // The cards model of the row at `row`, nullptr outside the list.
    RowCardsModel *cardsAt(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    void insertRow(int row, const HomeWidget &widget);
    void removeRowAt(int row);
    // Brings a kept row to `widget`, announcing only what changed.
    void updateRow(int row, const HomeWidget &widget);
    QVariant value(const HomeWidget &row, int role) const;

    QList<HomeWidget> m_rows;
    // One per row, beside m_rows; owned by this model.
    QList<RowCardsModel *> m_cards;
};

} // namespace lv
