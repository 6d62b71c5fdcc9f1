/*
 * Turns the server's comments into the values the comments tab draws, and edits lists of them as
 * trees. CommentModel::fromV3 copies one comment with its replies, and the CommentTree functions
 * then find, replace, remove and merge by id. Nothing here keeps state: callers pass a list in and
 * store the result themselves.
 */
#include "features/content/comment_model.h"

#include <QSet>

namespace lv {

namespace CommentOrder {

QString apiValue(CommentSort sort)
{
    return sort == CommentSort::Top ? QStringLiteral("top") : QStringLiteral("newest");
}

QString label(CommentSort sort)
{
    return sort == CommentSort::Top ? QStringLiteral("محبوب‌ترین") : QStringLiteral("جدیدترین");
}

} // namespace CommentOrder

QString voteName(const std::optional<CommentVote> &vote)
{
    if (!vote)
        return {};
    return *vote == CommentVote::like ? QStringLiteral("like") : QStringLiteral("dislike");
}

CommentModel CommentModel::fromV3(const Comment &comment)
{
    CommentModel m;
    m.id = comment.id;
    m.authorName = comment.author.name;
    m.avatarUrl = comment.author.avatarUrl.value_or(QString());
    m.content = comment.content;
    m.createdJalali = comment.createdJalali.value_or(QString());
    m.rating = comment.rating;
    m.isSpoiler = comment.isSpoiler;
    m.likes = comment.likes;
    m.dislikes = comment.dislikes;
    if (comment.myVote)
        m.myVote = voteName(comment.myVote);
    // Replies go through the same conversion, so a nested thread keeps its depth and order.
    for (const Comment &reply : comment.replies)
        m.replies << fromV3(reply);
    m.isMine = comment.isMine;
    m.isPending = comment.status == CommentStatus::pending;
    return m;
}

bool sameOwnFields(const CommentModel &a, const CommentModel &b)
{
    return a.id == b.id && a.authorName == b.authorName && a.avatarUrl == b.avatarUrl && a.content == b.content
        && a.createdJalali == b.createdJalali && a.rating == b.rating && a.isSpoiler == b.isSpoiler
        && a.likes == b.likes && a.dislikes == b.dislikes && a.myVote == b.myVote && a.isMine == b.isMine
        && a.isPending == b.isPending;
}

namespace CommentTree {

// The pointer leads into the list itself or into a nested replies list, so it holds only until one
// of those lists is changed or destroyed.
CommentModel *find(QList<CommentModel> &list, qint64 id)
{
    for (CommentModel &comment : list) {
        if (comment.id == id)
            return &comment;
        if (CommentModel *found = find(comment.replies, id))
            return found;
    }
    return nullptr;
}

const CommentModel *find(const QList<CommentModel> &list, qint64 id)
{
    return find(const_cast<QList<CommentModel> &>(list), id);
}

// The whole value is overwritten, replies included, so the new comment must bring the replies that
// should stay.
bool replace(QList<CommentModel> &list, const CommentModel &comment)
{
    CommentModel *found = find(list, comment.id);
    if (!found)
        return false;
    *found = comment;
    return true;
}

void remove(QList<CommentModel> &list, qint64 id)
{
    // This level is pruned before the descent, so the replies of a removed comment are not walked.
    list.removeIf([id](const CommentModel &c) { return c.id == id; });
    for (CommentModel &comment : list)
        remove(comment.replies, id);
}

QList<CommentModel> firstPage(const QList<CommentModel> &mine, const QList<CommentModel> &items)
{
    // With own comments 7 and 9 and a page of 9, 4, the result is 7, 9, 4: the page's copy of 9
    // wins and keeps its place.
    QSet<qint64> onPage;
    for (const CommentModel &c : items)
        onPage.insert(c.id);
    QList<CommentModel> out;
    for (const CommentModel &c : mine)
        if (!onPage.contains(c.id))
            out << c;
    out << items;
    return out;
}

QList<CommentModel> appendPage(const QList<CommentModel> &current, const QList<CommentModel> &items)
{
    // Ids are compared at the top level only; replies are not searched.
    QSet<qint64> shown;
    for (const CommentModel &c : current)
        shown.insert(c.id);
    QList<CommentModel> out = current;
    for (const CommentModel &c : items)
        if (!shown.contains(c.id)) {
            // Recording the id here also drops a repeat within the new page: 1, 2 followed by 2,
            // 3, 3 gives 1, 2, 3.
            shown.insert(c.id);
            out << c;
        }
    return out;
}

} // namespace CommentTree

} // namespace lv
