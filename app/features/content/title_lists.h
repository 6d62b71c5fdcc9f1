#pragma once

#include "features/content/comment_model.h"
#include "features/content/content_detail_model.h"
#include "features/content/download_links.h"
#include "models/item_list_model.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace lv {

// The lists of a title page as list models, changed in place when the page's
// state is rebuilt: an equal row stays as it is, so the delegate drawing it
// (and the focus on one of its controls) stays too.

// Rows that each hold a list model of their own (a collection's cards, a
// season's packs, a pack's episodes). A row's model lives as long as the row:
// a changed row changes its model's rows in place.
template<typename T, typename Child>
class NestedListModel : public ItemListModel<T>
{
public:
    using ItemListModel<T>::ItemListModel;

    void update(const QList<T> &next)
    {
        // The rows' models are brought along (or made) before the rows are
        // announced, and freed once their rows went.
        for (qsizetype row = 0; row < next.size(); ++row) {
            if (row == m_children.size()) {
                auto *child = new Child(this);
                QQmlEngine::setObjectOwnership(child, QQmlEngine::CppOwnership);
                m_children.append(child);
            }
            m_children.at(row)->update(childItems(next.at(row)));
        }
        updateRows(*this, next);
        while (m_children.size() > next.size())
            m_children.takeLast()->deleteLater();
    }
    Child *childAt(int row) const { return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr; }

protected:
    virtual QList<typename Child::Item> childItems(const T &item) const = 0;

private:
    QList<Child *> m_children;
};

class CastListModel : public ItemListModel<Person>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the title page's state")

public:
    using Item = Person;
    enum Role { PersonIdRole = Qt::UserRole + 1, NameRole, ImageUrlRole };
    using ItemListModel::ItemListModel;

    void update(const QList<Person> &people) { updateRows(*this, people); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// Poster cards: the related titles, a collection's titles.
class PostItemListModel : public ItemListModel<PostItem>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the title page's state")

public:
    using Item = PostItem;
    enum Role { ItemRole = Qt::UserRole + 1, ContentIdRole };
    using ItemListModel::ItemListModel;

    void update(const QList<PostItem> &items) { updateRows(*this, items); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

class CollectionListModel : public NestedListModel<CollectionModel, PostItemListModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the title page's state")

public:
    enum Role { TitleRole = Qt::UserRole + 1, ItemsRole };
    using NestedListModel::NestedListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<PostItem> childItems(const CollectionModel &collection) const override { return collection.items; }
};

class DubStudioListModel : public ItemListModel<DubStudioView>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the title page's state")

public:
    using Item = DubStudioView;
    enum Role { NameRole = Qt::UserRole + 1, DescriptionRole, CastChipsRole };
    using ItemListModel::ItemListModel;

    void update(const QList<DubStudioView> &studios) { updateRows(*this, studios); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// A film's link rows, or a pack's episodes.
class DownloadLinkListModel : public ItemListModel<DownloadLink>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the title page's state")

public:
    using Item = DownloadLink;
    enum Role { LabelRole = Qt::UserRole + 1, UrlRole, TagsRole };
    using ItemListModel::ItemListModel;

    void update(const QList<DownloadLink> &links) { updateRows(*this, links); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

class DownloadPackListModel : public NestedListModel<DownloadPack, DownloadLinkListModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the title page's state")

public:
    using Item = DownloadPack;
    enum Role { HeadingRole = Qt::UserRole + 1, LinksRole, EpisodesRole };
    using NestedListModel::NestedListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<DownloadLink> childItems(const DownloadPack &pack) const override { return pack.episodes; }
};

class SeasonLinkListModel : public NestedListModel<SeasonLinks, DownloadPackListModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the title page's state")

public:
    enum Role { SeasonTitleRole = Qt::UserRole + 1, PacksRole };
    using NestedListModel::NestedListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<DownloadPack> childItems(const SeasonLinks &season) const override { return season.packs; }
};

// The comment orders in their declared order, each with its chip's label.
class CommentSortListModel : public ItemListModel<CommentSort>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the title page's state")

public:
    enum Role { SortRole = Qt::UserRole + 1, LabelRole };
    explicit CommentSortListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace lv
