/*
 * Matches the rows on show to a new comment list by id. setComments removes, moves, inserts and
 * updates rows, calling itself on each row's replies, so the tree is handled level by level.
 * m_comments and m_replies run in parallel, one index meaning one comment, so a structural change
 * must touch both between the same begin and end calls. CommentPages::apply does a simpler match,
 * without moves, on the paged list.
 */
#include "features/content/comment_list_model.h"

#include <QQmlEngine>
#include <QSet>

namespace lv {

int CommentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_comments.size());
}

QVariant CommentListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CommentModel &c = m_comments.at(index.row());
    switch (role) {
    case CommentRole: return QVariant::fromValue(c);
    case IdRole: return c.id;
    case RepliesRole: return QVariant::fromValue(m_replies.at(index.row()));
    default: return {};
    }
}

QHash<int, QByteArray> CommentListModel::roleNames() const
{
    return {{CommentRole, "comment"}, {IdRole, "commentId"}, {RepliesRole, "replies"}};
}

CommentListModel *CommentListModel::repliesAt(int row) const
{
    return row >= 0 && row < m_replies.size() ? m_replies.at(row) : nullptr;
}

void CommentListModel::updateRow(int row, const CommentModel &comment)
{
    // The nested model reports its own changes, so a difference in the replies alone needs no
    // dataChanged here. The comparison must come before the assignment, which would make both
    // sides equal.
    m_replies.at(row)->setComments(comment.replies);
    const bool changed = !sameOwnFields(m_comments.at(row), comment);
    m_comments[row] = comment;
    if (changed) {
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at, {CommentRole});
    }
}

// Held 1,2,3 and next 3,4,5,1: 2 is removed, 3 moves to row 0, 4 and 5 go in as one run at row 1,
// and 1 then matches at row 3.
void CommentListModel::setComments(const QList<CommentModel> &next)
{
    const qsizetype before = m_comments.size();
    QSet<qint64> nextIds;
    for (const CommentModel &c : next)
        nextIds.insert(c.id);

    // Rows that went.
    for (qsizetype row = m_comments.size() - 1; row >= 0; --row) {
        if (nextIds.contains(m_comments.at(row).id))
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_comments.removeAt(row);
        CommentListModel *replies = m_replies.takeAt(row);
        endRemoveRows();
        // Deleted only after the removal is announced, and deferred, since views may still hold
        // the pointer.
        replies->deleteLater();
    }
    QSet<qint64> present;
    for (const CommentModel &c : std::as_const(m_comments))
        present.insert(c.id);

    // Then the new order, place by place: a row already there stays, one
    // further down moves up, a run of new ones is inserted.
    for (qsizetype i = 0; i < next.size(); ++i) {
        const qint64 id = next.at(i).id;
        if (i < m_comments.size() && m_comments.at(i).id == id) {
            updateRow(int(i), next.at(i));
            continue;
        }
        qsizetype from = -1;
        for (qsizetype j = i + 1; j < m_comments.size() && from < 0; ++j)
            if (m_comments.at(j).id == id)
                from = j;
        if (from >= 0) {
            beginMoveRows({}, int(from), int(from), {}, int(i));
            m_comments.move(from, i);
            m_replies.move(from, i);
            endMoveRows();
            updateRow(int(i), next.at(i));
            continue;
        }
        qsizetype end = i + 1;
        // The run ends at the first id already held, whose row must be moved up rather than built
        // again.
        while (end < next.size() && !present.contains(next.at(end).id))
            ++end;
        QList<CommentListModel *> replies;
        for (qsizetype k = i; k < end; ++k) {
            auto *model = new CommentListModel(this);
            QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
            // Filled before beginInsertRows, so a view finds the replies complete as soon as the
            // row appears.
            model->setComments(next.at(k).replies);
            replies << model;
        }
        beginInsertRows({}, int(i), int(end) - 1);
        for (qsizetype k = i; k < end; ++k) {
            m_comments.insert(k, next.at(k));
            m_replies.insert(k, replies.at(k - i));
        }
        endInsertRows();
        i = end - 1;
    }
    // What is left past the new list (an id it held twice).
    if (m_comments.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(m_comments.size()) - 1);
        // Copied out before the resize drops the pointers.
        const QList<CommentListModel *> gone = m_replies.mid(next.size());
        m_comments.resize(next.size());
        m_replies.resize(next.size());
        endRemoveRows();
        for (CommentListModel *model : gone)
            model->deleteLater();
    }
    if (m_comments.size() != before)
        Q_EMIT countChanged();
}

QList<CommentModel> CommentPages::laterRows(const QList<CommentModel> &page) const
{
    // The cut relies on the merged list starting with the rows already held.
    return CommentTree::appendPage(items(), page).mid(items().size());
}

void CommentPages::apply(const QList<CommentModel> &next)
{
    QSet<qint64> nextIds;
    for (const CommentModel &c : next)
        nextIds.insert(c.id);
    for (int row = rowCount() - 1; row >= 0; --row)
        if (!nextIds.contains(items().at(row).id))
            removeItem(row);
    for (int row = 0; row < next.size(); ++row) {
        // A moved comment is inserted anew and its old row sinks: held 1,2,3 and next 3,1,2 gives
        // 3,1,2,3, and the last loop drops the tail.
        if (row < rowCount() && items().at(row).id == next.at(row).id)
            setItem(row, next.at(row));
        else
            insertItem(row, next.at(row));
    }
    while (rowCount() > next.size())
        removeItem(rowCount() - 1);
}

} // namespace lv
