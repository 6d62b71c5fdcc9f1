// The comment half of the title page's state: pages (through CommentPages),
// order, post, reply, edit, vote and delete.
#include "features/content/content_detail_provider.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "features/auth/auth_provider.h"
#include "features/shell/shell_provider.h"
#include "repositories/comments_repository.h"
#include "support/fire_and_forget.h"
#include "support/single_flight.h"
#include "support/this_guard.h"
#include "utils/toast_utils.h"

#include <QCoroSignal>

namespace lv {

namespace {

// A null provider counts as signed out.
bool authenticated(AuthProvider *auth)
{
    return auth && auth->status() == AuthProvider::AuthStatus::Authenticated;
}

} // namespace

// The paging state takes the list first and the view's list model is then fed from it, so both
// show the same comments. Edits to a copy of the list must come back through here to be seen.
void ContentDetailProvider::setComments(QList<CommentModel> comments)
{
    m_commentPages.apply(comments);
    m_commentList.setComments(m_commentPages.items());
}

QString ContentDetailProvider::ratingSummary() const
{
    // No average, or no votes behind it, gives an empty text instead of a rating of zero. An
    // average of 8 is written with one decimal, as 8.0.
    if (!m_ratingAverage || m_ratingVotes <= 0)
        return {};
    return QString::number(*m_ratingAverage, 'f', 1) + QStringLiteral(" از ۱۰ • ") + QString::number(m_ratingVotes)
           + QStringLiteral(" رأی");
}

std::optional<QString> ContentDetailProvider::commentsError() const
{
    // Only a failed first page counts as an error of the list. When a later page fails, the
    // comments already loaded stay and fetchCommentPage shows a toast.
    if (!m_commentPages.firstPageFailed())
        return std::nullopt;
    return m_commentPages.errorText();
}

QCoro::Task<ApiResult<Paged<CommentModel>>> ContentDetailProvider::fetchCommentPage(int page)
{
    // Without a loaded title there is nothing to ask for, so the answer is an empty success and
    // not a failure.
    if (!m_detail)
        co_return ApiSuccess<Paged<CommentModel>>{};
    // Taken before the request is sent and compared after it, so that an answer overtaken by a
    // reload can be told apart from the current one.
    const quint64 generation = m_commentPages.generation();
    const auto repository = Lv::read(commentsRepositoryProvider);
    const auto self = guardThis(this);
    const ApiResult<CommentsPage> result =
        co_await repository->list(m_detail->id, page, CommentOrder::apiValue(m_commentSort));
    // A newer first page owns the list now (or the page went): its extras go unread.
    const bool current = self && !isDisposed() && generation == m_commentPages.generation();
    if (const ApiFailure *failure = result.failure()) {
        // A first-page failure is left to commentsError, so only later pages raise a toast, and
        // only while the request is still the current one.
        if (current && page > 1)
            ToastUtils::instance().showError(FailureText::of(*failure));
        co_return *result.error();
    }
    const CommentsPage &answer = result.success()->data;
    Paged<CommentModel> out{{}, answer.hasMore};
    for (const Comment &c : answer.items)
        out.items << CommentModel::fromV3(c);
    if (page == 1) {
        // The user's own comments are merged on page 1 only. They go ahead of the page, leaving
        // out those the page already holds.
        QList<CommentModel> mine;
        for (const Comment &c : answer.mine)
            mine << CommentModel::fromV3(c);
        out.items = CommentTree::firstPage(mine, out.items);
        // An outdated answer must not overwrite the open flag or the rating of a newer one. This
        // test also keeps the members untouched once the provider is gone, since current is false
        // then.
        if (current) {
            m_commentsOpen = answer.commentsOpen;
            m_ratingAverage = answer.rating.average;
            m_ratingVotes = answer.rating.votes;
        }
    }
    co_return ApiSuccess<Paged<CommentModel>>{std::move(out), result.success()->meta};
}

QCoro::Task<> ContentDetailProvider::reloadComments()
{
    if (!m_detail || isDisposed())
        co_return;
    // Starts the first page again; the rest of the method only waits for that load to end.
    m_commentPages.reload();
    // The wait below ends on a later change of the list. If no load is running, that change might
    // not come, so the method returns here.
    if (!m_commentPages.loading())
        co_return;
    // Awaited through a signal of its own, emitted once: the list's changes
    // come in bursts.
    auto done = std::make_unique<FlightSignal>();
    // The unique_ptr in the coroutine frame owns the object, and the lambda borrows it. It is also
    // the connection's context, so the connection ends when the frame is destroyed.
    FlightSignal *signal = done.get();
    connect(&m_commentPages, &PagedListModel::changed, signal, [pages = &m_commentPages, signal] {
        // Changes that arrive while the load is still running are passed over.
        if (pages->loading())
            return;
        // Disconnecting before the emit keeps a further change from signalling a second time.
        QObject::disconnect(pages, nullptr, signal, nullptr);
        Q_EMIT signal->done();
    });
    co_await qCoro(signal, &FlightSignal::done);
}

QCoro::Task<> ContentDetailProvider::changeCommentSort(CommentSort sort)
{
    // Choosing the order already in use sends no request.
    if (sort == m_commentSort)
        co_return;
    // Must be set before the reload, because fetchCommentPage reads it when it builds the request.
    m_commentSort = sort;
    co_await reloadComments();
}

void ContentDetailProvider::loadMoreComments()
{
    // Also the way back after a failed later page: only this button asks again.
    if (m_detail && !isDisposed())
        m_commentPages.loadMore();
}

QCoro::Task<> ContentDetailProvider::retryComments()
{
    co_await reloadComments();
}

// Shows a failed request as a toast. A server failure that asks for a plan gets a button leading
// to the subscription page; other failures show their text alone.
void ContentDetailProvider::showFailure(QObject *context, const ApiFailure &failure)
{
    const ServerFailure *server = failure.server();
    if (server && server->action == ServerAction::buyPlan) {
        // The button may be pressed after the view has closed, so the action holds a QPointer,
        // which reads as null by then, and not the raw pointer.
        const QPointer<QObject> where(context);
        ToastUtils::instance().show(context, FailureText::of(failure),
                                    {QStringLiteral("خرید اشتراک"), true, [where] { openSubscription(where); }});
        return;
    }
    ToastUtils::instance().showError(FailureText::of(failure), context);
}

void ContentDetailProvider::openSubscription(QObject *context)
{
    Q_UNUSED(context) // the shell is application-wide
    ShellProvider::instance().openSubscription();
}

// The shared path of posting and editing. It raises the sending flag, awaits the request, lets
// apply put the returned comment into the list, and shows the outcome. The result tells whether
// the server accepted the comment, even when the provider went away meanwhile.
QCoro::Task<bool> ContentDetailProvider::send(QPointer<QObject> context, QCoro::Task<ApiResult<CommentPosted>> request,
                                              std::function<void(const CommentModel &)> apply)
{
    m_isSendingComment = true;
    safeNotify();
    const auto self = guardThis(this);
    const ApiResult<CommentPosted> result = co_await std::move(request);
    // This check must come before apply, because the callers' lambdas capture the provider as a
    // raw this.
    if (!self)
        co_return result.isSuccess();
    // The flag drops before apply runs and listeners are told afterwards, so they see the new list
    // and the finished state together.
    m_isSendingComment = false;
    if (const auto *success = result.success()) {
        apply(CommentModel::fromV3(success->data.comment));
        if (!success->data.message.isEmpty() && context)
            ToastUtils::instance().showSuccess(success->data.message, context);
        safeNotify();
        co_return true;
    }
    safeNotify();
    // The failure is shown only while the view that asked still exists; the caller learns of it
    // through the result either way.
    if (context)
        showFailure(context, *result.failure());
    co_return false;
}

QCoro::Task<bool> ContentDetailProvider::sendComment(QPointer<QObject> context, QString content, bool isSpoiler,
                                                     std::optional<qint64> parentId, std::optional<qint64> score)
{
    // Signed out or without a title, nothing is sent and no toast is shown; the caller only gets
    // false.
    if (!authenticated(auth()) || !m_detail)
        co_return false;
    // A reply never carries a score.
    if (parentId)
        score.reset();
    const auto repository = Lv::read(commentsRepositoryProvider);
    auto request = repository->post(m_detail->id, content, isSpoiler, parentId, score);
    // Runs after the server has accepted the post. A new comment goes to the top of the list, and
    // a reply to the top of its parent's replies at whatever depth the parent sits. If the parent
    // is no longer loaded, the list stays as it was.
    std::function<void(const CommentModel &)> apply = [this, parentId](const CommentModel &posted) {
        QList<CommentModel> list = comments();
        if (!parentId) {
            list.prepend(posted);
        } else if (CommentModel *parent = CommentTree::find(list, *parentId)) {
            parent->replies.prepend(posted);
        }
        setComments(list);
    };
    co_return co_await send(context, std::move(request), std::move(apply));
}

QCoro::Task<bool> ContentDetailProvider::editComment(QPointer<QObject> context, qint64 commentId, QString content,
                                                     bool isSpoiler, std::optional<qint64> score)
{
    const auto repository = Lv::read(commentsRepositoryProvider);
    auto request = repository->edit(commentId, content, isSpoiler, score);
    // The server's version replaces the old comment whole, with the replies that came in the
    // answer. A comment that is no longer in the list leaves the list untouched.
    std::function<void(const CommentModel &)> apply = [this](const CommentModel &edited) {
        QList<CommentModel> list = comments();
        if (CommentTree::replace(list, edited))
            setComments(list);
    };
    co_return co_await send(context, std::move(request), std::move(apply));
}

QCoro::Task<> ContentDetailProvider::voteComment(QPointer<QObject> context, qint64 commentId, QString vote)
{
    if (!authenticated(auth())) {
        ToastUtils::instance().showError(QStringLiteral("لطفا ابتدا وارد حساب خود شوید"), context);
        co_return;
    }
    // One vote per comment at a time: a second press is ignored until the first is answered, while
    // other comments can still be voted on.
    if (m_votingIds.contains(commentId))
        co_return;
    const CommentModel *comment = CommentTree::find(comments(), commentId);
    // The same button again withdraws the vote ("none").
    std::optional<CommentVote> choice;
    const bool again = comment && comment->myVote == vote;
    // With "like" stored, pressing "dislike" sends dislike and pressing "like" sends an empty
    // choice. Any text other than "dislike" counts as like.
    if (!again)
        choice = vote == QLatin1String("dislike") ? CommentVote::dislike : CommentVote::like;

    // The id is marked before the request starts and released once it is answered, whether it
    // succeeded or failed. An early return between the two would leave the comment locked.
    m_votingIds.insert(commentId);
    safeNotify();
    const auto repository = Lv::read(commentsRepositoryProvider);
    const auto self = guardThis(this);
    const ApiResult<VoteResult> result = co_await repository->vote(commentId, choice);
    if (!self)
        co_return;
    m_votingIds.remove(commentId);
    if (const auto *success = result.success()) {
        // The list is read again here, since it may have been reloaded during the wait. The
        // changes go into a copy, which setComments then publishes.
        QList<CommentModel> list = comments();
        if (CommentModel *target = CommentTree::find(list, commentId)) {
            // Counts and vote come from the server's answer and are not worked out locally, so
            // votes cast by others in the meantime show up too.
            target->likes = success->data.likes;
            target->dislikes = success->data.dislikes;
            target->myVote = success->data.myVote ? std::optional<QString>(voteName(success->data.myVote))
                                                  : std::nullopt;
            setComments(list);
        }
    } else if (context) {
        showFailure(context, *result.failure());
    }
    safeNotify();
}

QCoro::Task<> ContentDetailProvider::deleteComment(QPointer<QObject> context, qint64 commentId)
{
    const auto repository = Lv::read(commentsRepositoryProvider);
    const auto self = guardThis(this);
    const ApiResult<QString> result = co_await repository->remove(commentId);
    if (!self)
        co_return;
    // The comment leaves the list only after the server has confirmed the removal; on failure the
    // list is unchanged.
    if (const auto *success = result.success()) {
        QList<CommentModel> list = comments();
        // Its replies go with it, at whatever depth it stood.
        CommentTree::remove(list, commentId);
        setComments(list);
        if (!success->data.isEmpty() && context)
            ToastUtils::instance().showSuccess(success->data, context);
        safeNotify();
        co_return;
    }
    if (context)
        showFailure(context, *result.failure());
}

// ---- for views

void ContentDetailProvider::requestCommentSort(CommentSort sort)
{
    fireAndForget(changeCommentSort(sort), QStringLiteral("title page: comment order"));
}

void ContentDetailProvider::requestRetryComments()
{
    fireAndForget(retryComments(), QStringLiteral("title page: comments again"));
}

namespace {

// Reads an optional number from QML. Undefined, null and text that is not a number all give
// nothing, while a real 0 is kept as 0.
std::optional<qint64> optionalId(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Calls a view's callback with one argument unless the view went meanwhile.
void answer(const QPointer<QObject> &view, QJSValue done, bool value)
{
    // The view is checked first, because the callback belongs to it and must not run after it has
    // closed.
    if (view && done.isCallable())
        done.call({QJSValue(value)});
}

} // namespace

void ContentDetailProvider::requestSend(QObject *context, const QString &content, bool isSpoiler,
                                        const QVariant &parentId, const QVariant &score, const QJSValue &done)
{
    const QPointer<QObject> view(context);
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    fireAndForget([](QPointer<ContentDetailProvider> self, QPointer<QObject> view, QString content, bool spoiler,
                     std::optional<qint64> parent, std::optional<qint64> score, QJSValue done) -> QCoro::Task<> {
        // A provider already gone counts as a failed send, so a view that is still open gets its
        // callback with false.
        const bool ok = self ? co_await self->sendComment(view, content, spoiler, parent, score) : false;
        answer(view, done, ok);
    }(this, view, content, isSpoiler, optionalId(parentId), optionalId(score), done),
                  QStringLiteral("title page: post a comment"));
}

void ContentDetailProvider::requestEdit(QObject *context, qint64 commentId, const QString &content, bool isSpoiler,
                                        const QVariant &score, const QJSValue &done)
{
    const QPointer<QObject> view(context);
    // Values are passed as parameters for the same reason as in requestSend: they have to outlive
    // this call.
    fireAndForget([](QPointer<ContentDetailProvider> self, QPointer<QObject> view, qint64 id, QString content,
                     bool spoiler, std::optional<qint64> score, QJSValue done) -> QCoro::Task<> {
        const bool ok = self ? co_await self->editComment(view, id, content, spoiler, score) : false;
        answer(view, done, ok);
    }(this, view, commentId, content, isSpoiler, optionalId(score), done),
                  QStringLiteral("title page: edit a comment"));
}

void ContentDetailProvider::requestVote(QObject *context, qint64 commentId, const QString &vote)
{
    // The raw context becomes a QPointer parameter of the coroutine, so the view may close before
    // the vote is answered.
    fireAndForget(voteComment(context, commentId, vote), QStringLiteral("title page: vote"));
}

void ContentDetailProvider::requestDelete(QObject *context, qint64 commentId)
{
    fireAndForget(deleteComment(context, commentId), QStringLiteral("title page: delete a comment"));
}

} // namespace lv
