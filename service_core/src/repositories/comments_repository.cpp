/*
 * Builds the requests for a title's comments and reads their answers. Calls that carry a body go
 * through the local withBody, while list and remove start from a GET request, which remove then
 * turns into a DELETE. The client applies the static readers to the data part of an answer. All
 * calls but list return the client's result untouched; list has to combine the data with the
 * pagination found beside it.
 */
#include "repositories/comments_repository.h"

#include "api/api_client.h"
#include "repositories/list_readers.h"

namespace lv {

namespace {

QString commentsPath(qint64 contentId)
{
    return QStringLiteral("/content/%1/comments").arg(contentId);
}

QString commentPath(qint64 commentId)
{
    return QStringLiteral("/comments/%1").arg(commentId);
}

// Sets the auth flag in one place for the calls with a body, so none of them has to pass it.
ApiRequest withBody(const char *method, QString path, OrderedJsonObject body)
{
    return ApiRequest::withBody(QString::fromLatin1(method), std::move(path), std::move(body), true);
}

} // namespace

CommentsPage CommentsRepository::listData(const QJsonValue &data)
{
    return CommentsPage::fromJson(_map(data));
}

CommentPosted CommentsRepository::postedData(const QJsonValue &data)
{
    return CommentPosted::fromJson(_map(data));
}

VoteResult CommentsRepository::voteData(const QJsonValue &data)
{
    return VoteResult::fromJson(_map(data));
}

QString CommentsRepository::removeData(const QJsonValue &data)
{
    const QJsonObject object = _map(data);
    // The empty default keeps a deletion without a message from counting as a parse failure; the
    // data must still be an object.
    return StrictReader(object, "CommentDeleted").text("message", QString());
}

QCoro::Task<ApiResult<CommentsPage>> CommentsRepository::list(qint64 contentId, int page, QString sort)
{
    ApiRequest r = ApiRequest::get(commentsPath(contentId),
                                   {{QStringLiteral("page"), page}, {QStringLiteral("sort"), sort}}, true);
    ApiClient::Reader<CommentsPage> reader = &listData;
    const ApiResult<CommentsPage> result = co_await m_api.send<CommentsPage>(std::move(r), std::move(reader));
    if (const auto *success = result.success()) {
        // The result is const, so the page is copied before its flag is filled in.
        CommentsPage done = success->data;
        // An answer without pagination counts as the last page: the flag is true only when
        // pagination is there and says so.
        done.hasMore = success->meta.pagination && success->meta.pagination->hasMore;
        co_return ApiSuccess<CommentsPage>{std::move(done), success->meta};
    }
    co_return *result.error();
}

QCoro::Task<ApiResult<CommentPosted>> CommentsRepository::post(qint64 contentId, QString content, bool isSpoiler,
                                                               std::optional<qint64> parentId,
                                                               std::optional<qint64> rating)
{
    // Members are added in the order content, parent_id, rating, is_spoiler, and the middle two
    // only when given. A top-level comment without a rating thus has just content and is_spoiler.
    // Nothing here stops a parent and a rating from going out together, so keeping ratings off
    // replies is up to the caller.
    OrderedJsonObject body{{QStringLiteral("content"), content}};
    if (parentId)
        body.insert(QStringLiteral("parent_id"), *parentId);
    if (rating)
        body.insert(QStringLiteral("rating"), *rating);
    body.insert(QStringLiteral("is_spoiler"), isSpoiler);
    ApiRequest r = withBody("POST", commentsPath(contentId), std::move(body));
    co_return co_await m_api.send<CommentPosted>(std::move(r), &postedData);
}

QCoro::Task<ApiResult<CommentPosted>> CommentsRepository::edit(qint64 commentId, QString content, bool isSpoiler,
                                                               std::optional<qint64> rating)
{
    OrderedJsonObject body{{QStringLiteral("content"), content}};
    // Always sent: null takes a rating away.
    body.insert(QStringLiteral("rating"), rating ? OrderedJson(*rating) : OrderedJson());
    body.insert(QStringLiteral("is_spoiler"), isSpoiler);
    ApiRequest r = withBody("PATCH", commentPath(commentId), std::move(body));
    co_return co_await m_api.send<CommentPosted>(std::move(r), &postedData);
}

QCoro::Task<ApiResult<VoteResult>> CommentsRepository::vote(qint64 commentId, std::optional<CommentVote> vote)
{
    // Withdrawing is a vote like the others on the wire: with no vote given, comment 7 gets a PUT
    // to /comments/7/vote whose vote member is "none".
    OrderedJsonObject body{
        {QStringLiteral("vote"), vote ? commentVoteTable().wireOf(*vote) : QStringLiteral("none")}};
    ApiRequest r = withBody("PUT", commentPath(commentId) + QStringLiteral("/vote"), std::move(body));
    co_return co_await m_api.send<VoteResult>(std::move(r), &voteData);
}

QCoro::Task<ApiResult<QString>> CommentsRepository::remove(qint64 commentId)
{
    // The request is built as a GET with no parameters because a deletion has no body; the method
    // must be replaced before the request is moved into send.
    ApiRequest r = ApiRequest::get(commentPath(commentId), {}, true);
    r.method = QStringLiteral("DELETE");
    co_return co_await m_api.send<QString>(std::move(r), &removeData);
}

} // namespace lv
