#pragma once

#include "api/api_result.h"
#include "models/comment_models.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace lv {

class ApiClient;

// The comments of a title: a page with the rating summary, posting, editing,
// voting and deleting. Stateless; every request carries the auth flag.
class CommentsRepository
{
public:
    explicit CommentsRepository(ApiClient &api) : m_api(api) { }

    // sort: the page's order word ("newest", "top").
    [[nodiscard]] QCoro::Task<ApiResult<CommentsPage>> list(qint64 contentId, int page, QString sort);
    // A reply carries the parent's id and no rating.
    [[nodiscard]] QCoro::Task<ApiResult<CommentPosted>> post(qint64 contentId, QString content, bool isSpoiler,
                                               std::optional<qint64> parentId = std::nullopt,
                                               std::optional<qint64> rating = std::nullopt);
    [[nodiscard]] QCoro::Task<ApiResult<CommentPosted>> edit(qint64 commentId, QString content, bool isSpoiler,
                                               std::optional<qint64> rating = std::nullopt);
    // No vote withdraws the user's vote.
    [[nodiscard]] QCoro::Task<ApiResult<VoteResult>> vote(qint64 commentId, std::optional<CommentVote> vote);
    // The service's message; empty when it sent none.
    [[nodiscard]] QCoro::Task<ApiResult<QString>> remove(qint64 commentId);

    // The readers of the answers' data; they throw ParseError. The page comes
    // without its has-more flag, which the envelope carries.
    static CommentsPage listData(const QJsonValue &data);
    static CommentPosted postedData(const QJsonValue &data);
    static VoteResult voteData(const QJsonValue &data);
    static QString removeData(const QJsonValue &data);

private:
    ApiClient &m_api;
};

} // namespace lv
