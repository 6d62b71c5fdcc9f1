#pragma once

#include "models/strict_reader.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lv {

enum class CommentVote { like, dislike };
enum class CommentStatus { approved, pending };

const EnumTable<CommentVote> &commentVoteTable();
const EnumTable<CommentStatus> &commentStatusTable();
QString textForm(CommentVote vote);     // "CommentVote.like"
QString textForm(CommentStatus status); // "CommentStatus.pending"

struct CommentAuthor
{
    QString name;
    std::optional<QString> avatarUrl;
    bool isStaff = false;

    static CommentAuthor fromJson(const QJsonObject &json);
};

// One comment with its replies.
struct Comment
{
    qint64 id = 0;
    CommentAuthor author;
    QString content;
    bool isSpoiler = false;
    std::optional<qint64> rating; // the author's score of the title
    qint64 likes = 0;
    qint64 dislikes = 0;
    std::optional<CommentVote> myVote;
    bool isMine = false;
    CommentStatus status = CommentStatus::approved;
    std::optional<QString> createdJalali;
    QList<Comment> replies;

    static Comment fromJson(const QJsonObject &json);
};

// The users' score of the title.
struct RatingSummary
{
    std::optional<double> average;
    qint64 votes = 0;

    static RatingSummary fromJson(const QJsonObject &json);
};

// One page of a title's comments.
struct CommentsPage
{
    RatingSummary rating;
    bool commentsOpen = true;
    QList<Comment> mine; // the signed-in user's own
    QList<Comment> items;
    bool hasMore = false; // from the envelope's pagination

    // Everything but the has-more flag, which the envelope carries.
    static CommentsPage fromJson(const QJsonObject &json);
};

// The answer to posting or editing a comment.
struct CommentPosted
{
    QString message;
    Comment comment;

    static CommentPosted fromJson(const QJsonObject &json);
};

// The answer to a vote.
struct VoteResult
{
    qint64 likes = 0;
    qint64 dislikes = 0;
    std::optional<CommentVote> myVote; // none after a withdrawn vote

    static VoteResult fromJson(const QJsonObject &json);
};

} // namespace lv
