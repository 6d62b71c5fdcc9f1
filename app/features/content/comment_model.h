#pragma once

#include "models/comment_models.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lv {

// The order of a title's comments: the "sort" value sent and the chip's label.
namespace CommentOrder {
Q_NAMESPACE
QML_NAMED_ELEMENT(CommentSort)
enum class CommentSort { Newest, Top };
Q_ENUM_NS(CommentSort)
QString apiValue(CommentSort sort);
QString label(CommentSort sort);
} // namespace CommentOrder
using CommentOrder::CommentSort;

// One comment as the comments tab draws it, with its replies.
struct CommentModel
{
    Q_GADGET
    QML_VALUE_TYPE(commentModel)
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString authorName MEMBER authorName CONSTANT)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl CONSTANT)
    Q_PROPERTY(QString content MEMBER content CONSTANT)
    Q_PROPERTY(QString createdJalali MEMBER createdJalali CONSTANT)
    Q_PROPERTY(int rating READ ratingValue CONSTANT)
    Q_PROPERTY(bool hasRating READ hasRating CONSTANT)
    Q_PROPERTY(bool isSpoiler MEMBER isSpoiler CONSTANT)
    Q_PROPERTY(qint64 likes MEMBER likes CONSTANT)
    Q_PROPERTY(qint64 dislikes MEMBER dislikes CONSTANT)
    Q_PROPERTY(QString myVote READ myVoteText CONSTANT)
    Q_PROPERTY(bool isMine MEMBER isMine CONSTANT)
    Q_PROPERTY(bool isPending MEMBER isPending CONSTANT)

public:
    qint64 id = 0;
    QString authorName;
    QString avatarUrl; // empty: none
    QString content;
    QString createdJalali; // empty: none
    std::optional<qint64> rating;
    bool isSpoiler = false;
    qint64 likes = 0;
    qint64 dislikes = 0;
    std::optional<QString> myVote; // "like" or "dislike"
    QList<CommentModel> replies;
    bool isMine = false;
    bool isPending = false;

    static CommentModel fromV3(const Comment &comment);

    int ratingValue() const { return int(rating.value_or(0)); }
    bool hasRating() const { return rating.has_value(); }
    QString myVoteText() const { return myVote.value_or(QString()); }
};

// Whether two comments hold the same values, their replies aside.
bool sameOwnFields(const CommentModel &a, const CommentModel &b);

QString voteName(const std::optional<CommentVote> &vote);

// The comment tree: depth first, each comment before its replies.
namespace CommentTree {
// The first comment with that id, or null.
CommentModel *find(QList<CommentModel> &list, qint64 id);
const CommentModel *find(const QList<CommentModel> &list, qint64 id);
// Replaces the first comment with the same id; false when there is none.
bool replace(QList<CommentModel> &list, const CommentModel &comment);
// Removes every comment with that id at every depth, its replies with it.
void remove(QList<CommentModel> &list, qint64 id);
// Page 1: the user's own comments not on the page, then the page.
QList<CommentModel> firstPage(const QList<CommentModel> &mine, const QList<CommentModel> &items);
// A later page: the page's comments whose id is not yet at the top level.
QList<CommentModel> appendPage(const QList<CommentModel> &current, const QList<CommentModel> &items);
} // namespace CommentTree

} // namespace lv
