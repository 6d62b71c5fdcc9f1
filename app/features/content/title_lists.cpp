/*
 * Answers the views' reads of the title page's lists. Each data() looks its row up with itemAt(),
 * gives an invalid QVariant when there is no such row or the role is unknown, and otherwise picks
 * one value by role; roleNames() gives the names under which delegates reach those roles. Where a
 * row has a list of its own, data() hands out the model that update() keeps for that row, so
 * seasons lead to packs and packs to episodes. The comment orders are the exception: that model
 * fills itself once, in its constructor.
 */
#include "features/content/title_lists.h"

#include <QMetaEnum>

namespace lv {

QVariant CastListModel::data(const QModelIndex &index, int role) const
{
    const Person *person = itemAt(index);
    if (!person)
        return {};
    switch (role) {
    case PersonIdRole: return person->id;
    case NameRole: return person->name;
    case ImageUrlRole: return person->imageText();
    default: return {};
    }
}

QHash<int, QByteArray> CastListModel::roleNames() const
{
    // Delegates bind to these strings, so renaming one here breaks the QML that reads it, with no
    // error when the C++ is built.
    return {{PersonIdRole, "personId"}, {NameRole, "name"}, {ImageUrlRole, "imageUrl"}};
}

QVariant PostItemListModel::data(const QModelIndex &index, int role) const
{
    const PostItem *item = itemAt(index);
    if (!item)
        return {};
    switch (role) {
    // The variant holds its own copy of the item, so it stays valid when the row later changes or
    // goes.
    case ItemRole: return QVariant::fromValue(*item);
    case ContentIdRole: return item->id;
    default: return {};
    }
}

QHash<int, QByteArray> PostItemListModel::roleNames() const
{
    return {{ItemRole, "item"}, {ContentIdRole, "contentId"}};
}

QVariant CollectionListModel::data(const QModelIndex &index, int role) const
{
    const CollectionModel *collection = itemAt(index);
    if (!collection)
        return {};
    switch (role) {
    case TitleRole: return collection->title;
    // Only a pointer to the row's model is handed out. The model stays owned by this list, and a
    // changed row keeps the same pointer, so a view bound to it is not reset.
    case ItemsRole: return QVariant::fromValue(childAt(index.row()));
    default: return {};
    }
}

QHash<int, QByteArray> CollectionListModel::roleNames() const
{
    return {{TitleRole, "title"}, {ItemsRole, "items"}};
}

QVariant DubStudioListModel::data(const QModelIndex &index, int role) const
{
    const DubStudioView *studio = itemAt(index);
    if (!studio)
        return {};
    switch (role) {
    case NameRole: return studio->name;
    case DescriptionRole: return studio->descriptionText();
    case CastChipsRole: return studio->castChips();
    default: return {};
    }
}

QHash<int, QByteArray> DubStudioListModel::roleNames() const
{
    return {{NameRole, "name"}, {DescriptionRole, "description"}, {CastChipsRole, "castChips"}};
}

QVariant DownloadLinkListModel::data(const QModelIndex &index, int role) const
{
    const DownloadLink *link = itemAt(index);
    if (!link)
        return {};
    switch (role) {
    case LabelRole: return link->label();
    case UrlRole: return link->url;
    case TagsRole: return link->tags();
    default: return {};
    }
}

QHash<int, QByteArray> DownloadLinkListModel::roleNames() const
{
    return {{LabelRole, "label"}, {UrlRole, "url"}, {TagsRole, "tags"}};
}

QVariant DownloadPackListModel::data(const QModelIndex &index, int role) const
{
    const DownloadPack *pack = itemAt(index);
    if (!pack)
        return {};
    switch (role) {
    case HeadingRole: return pack->heading();
    case LinksRole: return pack->links();
    // NestedListModel::update() makes the child models before it announces the rows, so a delegate
    // created for a new row already finds its episodes here.
    case EpisodesRole: return QVariant::fromValue(childAt(index.row()));
    default: return {};
    }
}

QHash<int, QByteArray> DownloadPackListModel::roleNames() const
{
    return {{HeadingRole, "heading"}, {LinksRole, "links"}, {EpisodesRole, "episodes"}};
}

QVariant SeasonLinkListModel::data(const QModelIndex &index, int role) const
{
    const SeasonLinks *season = itemAt(index);
    if (!season)
        return {};
    switch (role) {
    case SeasonTitleRole: return season->seasonTitle;
    case PacksRole: return QVariant::fromValue(childAt(index.row()));
    default: return {};
    }
}

QHash<int, QByteArray> SeasonLinkListModel::roleNames() const
{
    return {{SeasonTitleRole, "seasonTitle"}, {PacksRole, "packs"}};
}

CommentSortListModel::CommentSortListModel(QObject *parent) : ItemListModel(parent)
{
    const QMetaEnum members = QMetaEnum::fromType<CommentSort>();
    QList<CommentSort> sorts;
    // Reads each enumerator's value instead of casting the loop index, so the rows stay right even
    // if the values have gaps or do not start at zero.
    for (int i = 0; i < members.keyCount(); ++i)
        sorts << CommentSort(members.value(i));
    append(sorts);
}

QVariant CommentSortListModel::data(const QModelIndex &index, int role) const
{
    const CommentSort *sort = itemAt(index);
    if (!sort)
        return {};
    switch (role) {
    case SortRole: return int(*sort);
    case LabelRole: return CommentOrder::label(*sort);
    default: return {};
    }
}

QHash<int, QByteArray> CommentSortListModel::roleNames() const
{
    return {{SortRole, "sort"}, {LabelRole, "label"}};
}

} // namespace lv
