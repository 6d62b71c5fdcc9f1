#pragma once

#include "api/api_result.h"
#include "features/content/comment_list_model.h"
#include "features/content/comment_model.h"
#include "features/content/content_detail_model.h"
#include "features/content/download_links.h"
#include "features/content/title_lists.h"
#include "features/shell/shell_page_scope.h"

#include <QCoroTask>
#include <QJSValue>
#include <QSet>
#include <QMetaObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <optional>

namespace lv {

class AuthProvider;

// The state of one title page: the title's detail, credits and related titles
// (and the signed-in user's state of it) as one view model. Declared inside
// the page, it is disposed with it; answers that come later change nothing.
// It reloads after a completed purchase and refreshes the user's state when a
// player page of the same title closes. "Notify" is one changed(); the view
// model has its own signal, given only when it changed, and its lists reach
// views as list models changed in place.
class ContentDetailProvider : public PageScopedHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY changed)
    Q_PROPERTY(lv::ContentDetailModel detail READ detailValue NOTIFY detailChanged)
    Q_PROPERTY(lv::CastListModel *castModel READ castModel CONSTANT)
    Q_PROPERTY(lv::PostItemListModel *relatedModel READ relatedModel CONSTANT)
    Q_PROPERTY(lv::CollectionListModel *collectionModel READ collectionModel CONSTANT)
    Q_PROPERTY(lv::DubStudioListModel *dubStudioModel READ dubStudioModel CONSTANT)
    // Comments.
    Q_PROPERTY(lv::CommentListModel *comments READ commentModel CONSTANT)
    Q_PROPERTY(bool isLoadingComments READ isLoadingComments NOTIFY changed)
    Q_PROPERTY(bool isLoadingMoreComments READ isLoadingMoreComments NOTIFY changed)
    Q_PROPERTY(bool isSendingComment READ isSendingComment NOTIFY changed)
    Q_PROPERTY(bool hasMoreComments READ hasMoreComments NOTIFY changed)
    Q_PROPERTY(bool commentsOpen READ commentsOpen NOTIFY changed)
    Q_PROPERTY(QVariant ratingAverage READ ratingAverageValue NOTIFY changed)
    Q_PROPERTY(qint64 ratingVotes READ ratingVotes NOTIFY changed)
    Q_PROPERTY(QString commentsError READ commentsErrorText NOTIFY changed)
    Q_PROPERTY(lv::CommentOrder::CommentSort commentSort READ commentSort NOTIFY changed)
    Q_PROPERTY(lv::CommentSortListModel *commentSortModel READ commentSortModel CONSTANT)
    // "7.5 از ۱۰ • 12 رأی"; empty without a score.
    Q_PROPERTY(QString ratingSummary READ ratingSummary NOTIFY changed)
    // Download links.
    Q_PROPERTY(lv::DownloadLinkListModel *movieLinkModel READ movieLinkModel CONSTANT)
    Q_PROPERTY(lv::SeasonLinkListModel *seasonLinkModel READ seasonLinkModel CONSTANT)
    Q_PROPERTY(bool hasDownloadLinks READ hasDownloadLinks NOTIFY changed)
    Q_PROPERTY(bool isLoadingDownloads READ isLoadingDownloads NOTIFY changed)
    Q_PROPERTY(bool downloadsLoaded READ downloadsLoaded NOTIFY changed)
    Q_PROPERTY(bool downloadsAvailable READ downloadsAvailable NOTIFY changed)
    Q_PROPERTY(QString downloadError READ downloadErrorText NOTIFY changed)
    Q_PROPERTY(bool downloadRetryable READ downloadRetryable NOTIFY changed)
    Q_PROPERTY(bool downloadNeedsPlan READ downloadNeedsPlan NOTIFY changed)

public:
    // QML makes it with the application's AuthProvider.
    explicit ContentDetailProvider(QObject *parent = nullptr);
    explicit ContentDetailProvider(AuthProvider *auth, QObject *parent = nullptr);
    ~ContentDetailProvider() override;

    const std::optional<ContentDetailModel> &detail() const { return m_detail; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }

    // Loads the title unless it is the one shown already.
    [[nodiscard]] QCoro::Task<> fetchDetail(qint64 contentId);
    // The same for views: starts it and returns.
    Q_INVOKABLE void requestDetail(qint64 contentId);

    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool hasDetail() const { return m_detail.has_value(); }
    ContentDetailModel detailValue() const { return m_detail.value_or(ContentDetailModel()); }
    CastListModel *castModel() { return &m_castModel; }
    PostItemListModel *relatedModel() { return &m_relatedModel; }
    CollectionListModel *collectionModel() { return &m_collectionModel; }
    DubStudioListModel *dubStudioModel() { return &m_dubStudioModel; }

    // ---- comments
    const QList<CommentModel> &comments() const { return m_commentList.comments(); }
    CommentListModel *commentModel() { return &m_commentList; }
    bool isLoadingComments() const { return m_commentFlags.loading; }
    bool isLoadingMoreComments() const { return m_commentFlags.loadingMore; }
    bool isSendingComment() const { return m_isSendingComment; }
    bool hasMoreComments() const { return m_commentFlags.hasMore; }
    bool commentsOpen() const { return m_commentsOpen; }
    std::optional<double> ratingAverage() const { return m_ratingAverage; }
    QVariant ratingAverageValue() const { return m_ratingAverage ? QVariant(*m_ratingAverage) : QVariant(); }
    qint64 ratingVotes() const { return m_ratingVotes; }
    // A failed later page is a toast, not this.
    std::optional<QString> commentsError() const;
    QString commentsErrorText() const { return commentsError().value_or(QString()); }
    CommentSort commentSort() const { return m_commentSort; }
    CommentSortListModel *commentSortModel() { return &m_commentSorts; }
    QString ratingSummary() const;
    // The last page that arrived (1 before any).
    int commentsPage() const { return qMax(1, m_commentPages.pagesLoaded()); }
    bool isVoting(qint64 commentId) const { return m_votingIds.contains(commentId); }

    [[nodiscard]] QCoro::Task<> changeCommentSort(CommentSort sort);
    Q_INVOKABLE void loadMoreComments();
    [[nodiscard]] QCoro::Task<> retryComments();
    // True when the service took the comment.
    [[nodiscard]] QCoro::Task<bool> sendComment(QPointer<QObject> context, QString content, bool isSpoiler,
                                                std::optional<qint64> parentId, std::optional<qint64> score);
    [[nodiscard]] QCoro::Task<bool> editComment(QPointer<QObject> context, qint64 commentId, QString content,
                                                bool isSpoiler, std::optional<qint64> score);
    // One request per comment at a time; the same vote again withdraws it.
    [[nodiscard]] QCoro::Task<> voteComment(QPointer<QObject> context, qint64 commentId, QString vote);
    [[nodiscard]] QCoro::Task<> deleteComment(QPointer<QObject> context, qint64 commentId);
    Q_INVOKABLE static void openSubscription(QObject *context);

    // The same for views; `done` gets whether it was taken.
    Q_INVOKABLE void requestCommentSort(lv::CommentOrder::CommentSort sort);
    Q_INVOKABLE void requestRetryComments();
    Q_INVOKABLE void requestSend(QObject *context, const QString &content, bool isSpoiler, const QVariant &parentId,
                                 const QVariant &score, const QJSValue &done);
    Q_INVOKABLE void requestEdit(QObject *context, qint64 commentId, const QString &content, bool isSpoiler,
                                 const QVariant &score, const QJSValue &done);
    Q_INVOKABLE void requestVote(QObject *context, qint64 commentId, const QString &vote);
    Q_INVOKABLE void requestDelete(QObject *context, qint64 commentId);

    // ---- download links
    // Loads them the first time (or again with `retry`); answers whether they are there.
    [[nodiscard]] QCoro::Task<bool> fetchDownloadLinksIfNeeded(bool retry = false);
    const QList<DownloadLink> &movieLinks() const { return m_movieLinks; }
    const QList<SeasonLinks> &seasonLinks() const { return m_seasonLinks; }
    DownloadLinkListModel *movieLinkModel() { return &m_movieLinkModel; }
    SeasonLinkListModel *seasonLinkModel() { return &m_seasonLinkModel; }
    bool hasDownloadLinks() const { return !m_movieLinks.isEmpty() || !m_seasonLinks.isEmpty(); }
    bool isLoadingDownloads() const { return m_isLoadingDownloads; }
    bool downloadsLoaded() const { return m_downloadsLoaded; }
    bool downloadsAvailable() const { return m_downloadsAvailable; }
    std::optional<QString> downloadError() const;
    QString downloadErrorText() const { return downloadError().value_or(QString()); }
    bool downloadRetryable() const;
    bool downloadNeedsPlan() const;
    // The tab bar's call: `done` gets whether the links are there.
    Q_INVOKABLE void openDownloads(const QJSValue &done);
    Q_INVOKABLE void retryDownloads();

Q_SIGNALS:
    void changed();
    void detailChanged();

protected:
    void disposed() override;

private:
    // A purchase completed: detail and title state again.
    [[nodiscard]] QCoro::Task<> reloadAccess();
    // A player page of this title closed: the title state again.
    [[nodiscard]] QCoro::Task<> refreshState();
    void rebuild(const std::optional<TitleState> &state);
    void setDetail(std::optional<ContentDetailModel> detail);
    void setDownloadLinks(QList<DownloadLink> movies, QList<SeasonLinks> seasons);
    void safeNotify();
    AuthProvider *auth() const;
    [[nodiscard]] QCoro::Task<ApiResult<Paged<CommentModel>>> fetchCommentPage(int page);
    // Page 1 again (the rows stay until it answers); done when it has.
    [[nodiscard]] QCoro::Task<> reloadComments();
    [[nodiscard]] QCoro::Task<bool> send(QPointer<QObject> context, QCoro::Task<ApiResult<CommentPosted>> request,
                                         std::function<void(const CommentModel &)> apply);
    static void showFailure(QObject *context, const ApiFailure &failure);
    void setComments(QList<CommentModel> comments);
    [[nodiscard]] QCoro::Task<bool> loadDownloads();

    QPointer<AuthProvider> m_auth;
    QMetaObject::Connection m_playbackClosed;
    QMetaObject::Connection m_purchased;
    std::optional<ContentDetailModel> m_detail;
    CastListModel m_castModel;
    PostItemListModel m_relatedModel;
    CollectionListModel m_collectionModel;
    DubStudioListModel m_dubStudioModel;
    std::optional<ContentDetail> m_apiDetail;
    std::optional<Credits> m_credits;
    std::optional<RelatedContent> m_related;
    bool m_isLoading = true;
    std::optional<QString> m_error;

    QList<DownloadLink> m_movieLinks;
    QList<SeasonLinks> m_seasonLinks;
    bool m_isLoadingDownloads = false;
    bool m_downloadsLoaded = false;
    bool m_downloadsAvailable = true;
    std::optional<ApiFailure> m_downloadFailure;
    DownloadLinkListModel m_movieLinkModel;
    SeasonLinkListModel m_seasonLinkModel;

    CommentPages m_commentPages;
    CommentListModel m_commentList;
    // The pages' flags as last told: the cards of a page come in before the
    // flags change, so the "more" button that goes with the last page still
    // has the focus when the cards are laid out.
    struct CommentFlags
    {
        bool loading = false;
        bool loadingMore = false;
        bool hasMore = false;
    } m_commentFlags;
    bool m_isSendingComment = false;
    bool m_commentsOpen = true;
    std::optional<double> m_ratingAverage;
    qint64 m_ratingVotes = 0;
    CommentSort m_commentSort = CommentSort::Newest;
    CommentSortListModel m_commentSorts;
    QSet<qint64> m_votingIds;
};

} // namespace lv
