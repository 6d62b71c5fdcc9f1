/*
 * Parses the answers about comments: a page of them with the title's rating, a newly posted one,
 * and the counts after a vote. CommentsPage and CommentPosted both lead down to Comment, which
 * reads its author and nests itself through its replies. The user's vote is read by voteOf both in
 * a comment and in a vote result, so a missing vote means the same in either. Some keys are read
 * without being stored, for the reader's check alone.
 */
#include "models/comment_models.h"

namespace lv {

namespace {

// No vote when absent or null; any other value, "none" included, fails.
std::optional<CommentVote> voteOf(const StrictReader &r, const char *key)
{
    if (r.isNothing(key))
        return std::nullopt;
    return r.enumeration(key, commentVoteTable());
}

} // namespace

const EnumTable<CommentVote> &commentVoteTable()
{
    static const EnumTable<CommentVote> table{{
        {CommentVote::like, QStringLiteral("like")},
        {CommentVote::dislike, QStringLiteral("dislike")},
    }};
    return table;
}

const EnumTable<CommentStatus> &commentStatusTable()
{
    static const EnumTable<CommentStatus> table{{
        {CommentStatus::approved, QStringLiteral("approved")},
        {CommentStatus::pending, QStringLiteral("pending")},
    }};
    return table;
}

QString textForm(CommentVote vote)
{
    // Wire name and member name are the same here, so the table can supply both; a wire name that
    // differed would need a case of its own.
    return QStringLiteral("CommentVote.") + commentVoteTable().wireOf(vote);
}

QString textForm(CommentStatus status)
{
    return QStringLiteral("CommentStatus.") + commentStatusTable().wireOf(status);
}

CommentAuthor CommentAuthor::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "CommentAuthor");
    CommentAuthor a;
    a.name = r.text("name");
    r.optInteger("id");
    a.avatarUrl = r.optText("avatar_url");
    a.isStaff = r.boolean("is_staff", false);
    return a;
}

Comment Comment::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "Comment");
    Comment c;
    c.id = r.integer("id");
    c.author = r.object<CommentAuthor>("author");
    c.content = r.text("content");
    // The parent's id is not kept: the tree is given by the nesting of replies.
    r.optInteger("parent_id");
    c.isSpoiler = r.boolean("is_spoiler", false);
    // Optional, so that a comment without a score is distinct from a score of 0.
    c.rating = r.optInteger("rating");
    c.likes = r.integer("likes", 0);
    c.dislikes = r.integer("dislikes", 0);
    c.myVote = voteOf(r, "my_vote");
    c.isMine = r.boolean("is_mine", false);
    // Unlike the vote, the status is read with fallbacks, both of them approved, which is also the
    // field's default.
    c.status = r.enumeration("status", commentStatusTable(), CommentStatus::approved, CommentStatus::approved);
    c.createdJalali = r.optText("created_jalali");
    // Each reply is read as a full Comment, including replies of its own.
    c.replies = r.objectsOr<Comment>("replies");
    return c;
}

RatingSummary RatingSummary::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "RatingSummary");
    RatingSummary s;
    s.average = r.optReal("average");
    s.votes = r.integer("votes", 0);
    r.optInteger("my_rating");
    return s;
}

CommentsPage CommentsPage::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "CommentsPage");
    CommentsPage p;
    p.rating = r.object<RatingSummary>("rating");
    // Only a JSON false closes the comments; a missing key, null, 0 or the text "false" leaves
    // them open.
    p.commentsOpen = r.value("comments_open") != QJsonValue(false);
    p.mine = r.objectsOr<Comment>("mine");
    p.items = r.objectsOr<Comment>("items");
    return p;
}

CommentPosted CommentPosted::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "CommentPosted");
    CommentPosted p;
    p.message = r.text("message");
    p.comment = r.object<Comment>("comment");
    return p;
}

VoteResult VoteResult::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "VoteResult");
    VoteResult v;
    v.likes = r.integer("likes", 0);
    v.dislikes = r.integer("dislikes", 0);
    // A null or missing vote gives nullopt, which here means that the user has no vote, not that
    // the vote is unchanged.
    v.myVote = voteOf(r, "my_vote");
    return v;
}

} // namespace lv
