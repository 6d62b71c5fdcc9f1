#pragma once

#include "features/content/comment_model.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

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

} // namespace lv
