#include "features/content/comment_list_model.h"

namespace lv {

namespace {

QList<qint64> idsOf(const QList<CommentModel> &list)
{
    QList<qint64> ids;
    for (const CommentModel &c : list)
        ids << c.id;
    return ids;
}

} // namespace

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
    default: return {};
    }
}

QHash<int, QByteArray> CommentListModel::roleNames() const
{
    return {{CommentRole, "comment"}, {IdRole, "commentId"}};
}

void CommentListModel::setComments(const QList<CommentModel> &comments)
{
    const QList<qint64> now = idsOf(m_comments);
    const QList<qint64> next = idsOf(comments);

    // Rows that went: remove them while the rest keep their order.
    QList<qint64> kept = now;
    kept.removeIf([&next](qint64 id) { return !next.contains(id); });
    for (qsizetype row = m_comments.size() - 1; row >= 0; --row) {
        if (next.contains(m_comments.at(row).id))
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_comments.removeAt(row);
        endRemoveRows();
    }
    // What is left must be a run inside the new list: new rows go before and after it.
    const qsizetype start = kept.isEmpty() ? next.size() : next.indexOf(kept.first());
    const bool inOrder = start >= 0 && next.mid(start, kept.size()) == kept;
    if (!inOrder) {
        beginResetModel();
        m_comments = comments;
        endResetModel();
        return;
    }
    if (start > 0) {
        beginInsertRows({}, 0, int(start) - 1);
        m_comments = comments.mid(0, start) + m_comments;
        endInsertRows();
    }
    const qsizetype tail = start + kept.size();
    if (tail < comments.size()) {
        beginInsertRows({}, int(m_comments.size()), int(comments.size()) - 1);
        m_comments += comments.mid(tail);
        endInsertRows();
    }
    for (qsizetype row = 0; row < comments.size(); ++row)
        if (!sameComment(m_comments.at(row), comments.at(row))) {
            m_comments[row] = comments.at(row);
            const QModelIndex at = index(int(row));
            Q_EMIT dataChanged(at, at, {CommentRole});
        }
}

} // namespace lv
