#pragma once

#include "models/feed_models.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

namespace lv {

// The rows of a feed as views draw them: one entry per row with its kind and
// the view models its row view is built with. Changes arrive as row
// insertions, removals, moves and data changes matched by row id, never as a
// reset, so a row view that stays keeps its state (its scroll position).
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
        PostsRole,   // PostItem list of content and series-update rows
        RankedRole,  // larger cards
        ArchiveRole, // ArchiveInfo, or undefined
        TilesRole,   // TaxonomyItem list of term and topic rows
        TaxonomyRole,
        HeroItemsRole, // HeroItemModel list
        SlidesRole,    // ImageSlide list
        ContinueItemsRole,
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

Q_SIGNALS:
    void countChanged();

private:
    QList<HomeWidget> m_rows;
};

} // namespace lv
