#pragma once

#include "features/content/comment_model.h"

#include <QAbstractListModel>

namespace lv {

// The top-level comments for the comments tab, one row per comment with its
// replies inside. A new list is applied as row changes: comments put first or
// appended are inserted, gone ones removed, changed ones reported as changed.
class CommentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The title page's state holder owns its comment list")

public:
    enum Role { CommentRole = Qt::UserRole + 1, IdRole };

    explicit CommentListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<CommentModel> &comments() const { return m_comments; }
    void setComments(const QList<CommentModel> &comments);

private:
    QList<CommentModel> m_comments;
};

} // namespace lv
