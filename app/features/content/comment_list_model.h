#pragma once

#include "features/content/comment_model.h"
#include "models/paged_list.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace lv {

// The comments for the comments tab, one row per comment; each row holds its
// replies as a model of the same kind. A new list is applied row by row by
// comment id: rows that went are removed, new ones inserted, moved ones moved
// and changed ones reported as changed, at every depth, so the card of a
// comment that stays (its focus, its revealed spoiler) stays too.
class CommentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The title page's state holder owns its comment list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CommentRole = Qt::UserRole + 1, IdRole, RepliesRole };

    explicit CommentListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_comments.size()); }
    const QList<CommentModel> &comments() const { return m_comments; }
    void setComments(const QList<CommentModel> &comments);
    // The replies of a row.
    CommentListModel *repliesAt(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    void updateRow(int row, const CommentModel &comment);

    QList<CommentModel> m_comments;
    QList<CommentListModel *> m_replies;
};

// The pages of a title's top-level comments (each with its replies), in the
// order the service gives them. It decides when a page is asked for; views
// read the comments through a CommentListModel that follows it by id.
class CommentPages : public PagedList<CommentModel>
{
public:
    using Fetch = std::function<QCoro::Task<ApiResult<Paged<CommentModel>>>(int page)>;
    explicit CommentPages(Fetch fetch, QObject *parent = nullptr) : PagedList(parent), m_fetch(std::move(fetch)) { }

    QVariant data(const QModelIndex &, int) const override { return {}; }

    // A list changed by the user (a post, an edit, a vote, a deletion) takes
    // the place of the rows, matched by id.
    void apply(const QList<CommentModel> &next);

protected:
    QCoro::Task<ApiResult<Paged<CommentModel>>> fetchPage(int page) override { return m_fetch(page); }
    // A later page repeats comments that moved down meanwhile: each is shown once.
    QList<CommentModel> laterRows(const QList<CommentModel> &page) const override;

private:
    Fetch m_fetch;
};

} // namespace lv
