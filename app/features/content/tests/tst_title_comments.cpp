// The comment tree and the link maps as pure functions, and the comment and
// download halves of the title page's state against the local test service:
// page merging, votes with a request in flight, the BUY_PLAN toast and the
// download failure path.
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "content_endpoints.h"
#include "features/auth/auth_provider.h"
#include "features/content/comment_list_model.h"
#include "features/content/content_detail_provider.h"
#include "features/content/download_links.h"
#include "features/shell/shell_provider.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

namespace {


// "5(6(8),7)" describes a comment 5 with replies 6 (itself with 8) and 7.
CommentModel node(qint64 id, QList<CommentModel> replies = {})
{
    CommentModel c;
    c.id = id;
    c.replies = std::move(replies);
    return c;
}

QString shape(const QList<CommentModel> &list)
{
    QStringList parts;
    for (const CommentModel &c : list)
        parts << QString::number(c.id) + (c.replies.isEmpty() ? QString() : "(" + shape(c.replies) + ")");
    return parts.join(',');
}

QList<CommentModel> fixture()
{
    return {node(1, {node(2, {node(3)}), node(4)}), node(5), node(6, {node(7)})};
}

QList<CommentModel> ids(std::initializer_list<qint64> list)
{
    QList<CommentModel> out;
    for (qint64 id : list)
        out << node(id);
    return out;
}

DownloadOptions options(const char *json)
{
    return DownloadOptions::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

class TitleCommentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void treeChanges_data();
    void treeChanges();
    void pagesMerge_data();
    void pagesMerge();
    void listModelRows();
    void movieLinks();
    void seasonLinksSorted();

    void firstPageMergesOwnComments();
    void votesOneAtATime();
    void postsRepliesAndBuyPlan();
    void downloadsFailurePath();

private:
    void signIn();
    std::unique_ptr<ContentDetailProvider> loaded(qint64 id);

    std::unique_ptr<AppRig> m_rig;
    QQuickItem m_toastHost;
};

void TitleCommentsTest::initTestCase()
{
    m_rig = std::make_unique<AppRig>();
    ToastUtils::instance().reset();
    // Toasts are shown only where a host draws them.
    ToastUtils::instance().registerHost(&m_toastHost);
}

void TitleCommentsTest::cleanup()
{
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
    m_rig.reset();
    m_rig = std::make_unique<AppRig>();
}

void TitleCommentsTest::signIn()
{
    const auto issued = m_rig->service.issueTokens(kUser);
    QString error;
    const auto pair = lv::TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                           {"refresh_token", issued.refreshToken},
                                           {"expires_at", issued.expiresAt},
                                           {"refresh_expires_at", issued.refreshExpiresAt}},
                                          &error);
    QVERIFY2(pair, qPrintable(error));
    await(Lv::services().session().start(*pair, kUser));
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
}

std::unique_ptr<ContentDetailProvider> TitleCommentsTest::loaded(qint64 id)
{
    auto provider = std::make_unique<ContentDetailProvider>(&AuthProvider::instance());
    QCoro::waitFor(provider->fetchDetail(id));
    // The first comment page starts once the model exists.
    if (!QTest::qWaitFor([&] { return !provider->isLoadingComments(); }, 5000))
        qWarning("the first comment page did not come");
    return provider;
}

void TitleCommentsTest::treeChanges_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("remove a branch") << "remove" << qint64(1) << "5,6(7)";
    QTest::newRow("remove a reply from its parent only") << "remove" << qint64(2) << "1(4),5,6(7)";
    QTest::newRow("remove at depth 2") << "remove" << qint64(3) << "1(2,4),5,6(7)";
    QTest::newRow("remove an unknown id") << "remove" << qint64(9) << "1(2(3),4),5,6(7)";
    QTest::newRow("reply to a reply goes first") << "reply" << qint64(2) << "1(2(99,3),4),5,6(7)";
    QTest::newRow("reply to a top-level comment") << "reply" << qint64(6) << "1(2(3),4),5,6(99,7)";
    QTest::newRow("replace keeps the place") << "replace" << qint64(4) << "1(2(3),4(98)),5,6(7)";
}

void TitleCommentsTest::treeChanges()
{
    QFETCH(QString, operation);
    QFETCH(qint64, id);
    QList<CommentModel> list = fixture();
    if (operation == "remove") {
        CommentTree::remove(list, id);
    } else if (operation == "reply") {
        CommentModel *parent = CommentTree::find(list, id);
        QVERIFY(parent);
        parent->replies.prepend(node(99));
    } else {
        QVERIFY(CommentTree::replace(list, node(id, {node(98)})));
    }
    QFETCH(QString, expected);
    QCOMPARE(shape(list), expected);
    // Depth-first, each comment before its replies.
    QVERIFY(!CommentTree::find(fixture(), 9));
    QCOMPARE(CommentTree::find(fixture(), 3)->id, 3);
}

void TitleCommentsTest::pagesMerge_data()
{
    QTest::addColumn<QList<CommentModel>>("first");
    QTest::addColumn<QList<CommentModel>>("second");
    QTest::addColumn<bool>("isFirstPage");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own comments first, once") << ids({5, 9}) << ids({9, 7}) << true << "5,9,7";
    QTest::newRow("no own comments") << ids({}) << ids({3, 2}) << true << "3,2";
    QTest::newRow("later page skips shown ids") << ids({5, 9, 7}) << ids({7, 6}) << false << "5,9,7,6";
    QTest::newRow("later page all new") << ids({1}) << ids({2, 3}) << false << "1,2,3";
}

void TitleCommentsTest::pagesMerge()
{
    QFETCH(QList<CommentModel>, first);
    QFETCH(QList<CommentModel>, second);
    QFETCH(bool, isFirstPage);
    const QList<CommentModel> merged = isFirstPage ? CommentTree::firstPage(first, second)
                                                                 : CommentTree::appendPage(first, second);
    QFETCH(QString, expected);
    QCOMPARE(shape(merged), expected);
}

void TitleCommentsTest::listModelRows()
{
    CommentListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setComments(ids({1, 2}));
    model.setComments(ids({0, 1, 2, 3})); // a new first comment, a later page
    QCOMPARE(inserted.size(), 3);
    model.setComments(fixture().mid(0, 1) + ids({2, 3})); // 1 changed (replies), 0 gone
    QCOMPARE(removed.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0), CommentListModel::IdRole).toLongLong(), 1);
}

void TitleCommentsTest::movieLinks()
{
    const auto links = DownloadLinks::movieLinks(options(R"({"type": "movie", "versions": [
        {"type": "dubbed", "label": "دوبله فارسی", "files": [
            {"quality": "1080p", "url": "https://dl.test/a", "size": "2 GB", "encoder": "x265", "description": "HDR"},
            {"quality": "720p", "episodes": [{"number": 1, "url": "https://dl.test/e1"}]}]},
        {"type": "original", "files": [{"quality": "480p", "url": "https://dl.test/b", "encoder": ""}]}]})"));
    QCOMPARE(links.size(), 2); // the quality without a single file gives no row
    QCOMPARE(links.at(0).title, QStringLiteral("دوبله فارسی • 1080p"));
    QCOMPARE(links.at(0).tags(), QStringList({"2 GB", "x265", "HDR"}));
    QCOMPARE(links.at(1).title, QStringLiteral(" • 480p")); // no label
    QCOMPARE(links.at(1).tags(), QStringList());
}

void TitleCommentsTest::seasonLinksSorted()
{
    const auto seasons = DownloadLinks::seasonLinks(options(R"({"type": "series", "seasons": [
        {"number": 3, "versions": [{"type": "dubbed", "label": "دوبله", "packs": [
            {"quality": "720p", "encoder": "x264", "episodes": [
                {"number": 10, "url": "u10"}, {"number": 2, "url": "u2", "size": "300 MB"}, {"number": 1, "url": ""}]}]}]},
        {"number": 1, "versions": [{"type": "dubbed", "label": "دوبله", "packs": [{"quality": "720p", "episodes": []}]}]},
        {"number": 2, "versions": []}]})"));
    QStringList titles;
    for (const SeasonLinks &s : seasons)
        titles << s.seasonTitle;
    QCOMPARE(titles, QStringList({"فصل 1", "فصل 2", "فصل 3"}));
    QVERIFY(seasons.at(0).packs.isEmpty()); // every quality skipped: still a season
    const DownloadPack &pack = seasons.at(2).packs.at(0);
    QCOMPARE(pack.quality, QStringLiteral("دوبله • 720p"));
    QCOMPARE(pack.heading(), QStringLiteral("دوبله • 720p (3 قسمت)"));
    QStringList episodes;
    for (const DownloadLink &e : pack.episodes)
        episodes << e.title;
    QCOMPARE(episodes, QStringList({"قسمت 1", "قسمت 2", "قسمت 10"}));
    QCOMPARE(pack.links(), QStringList({"u2", "u10"})); // empty addresses are not handed on
}

void TitleCommentsTest::firstPageMergesOwnComments()
{
    signIn();
    auto provider = loaded(sampleTitles::film);
    const QList<CommentModel> &list = provider->comments();
    // The viewer's own pending comment comes first.
    QVERIFY(list.first().isMine);
    QVERIFY(list.first().isPending);
    QVERIFY(provider->hasMoreComments());
    const qsizetype firstPage = list.size();

    m_rig->service.clearLog();
    provider->loadMoreComments();
    provider->loadMoreComments(); // while one is loading: nothing more
    QTRY_VERIFY(!provider->isLoadingMoreComments());
    QCOMPARE(m_rig->service.requests().size(), 1);
    QVERIFY(provider->comments().size() > firstPage);
    QCOMPARE(provider->commentsPage(), 2);

    // A new order while page 2 loads: that answer is dropped, page 1 replaces the list.
    m_rig->service.clearLog();
    provider->loadMoreComments();
    QCoro::waitFor(provider->changeCommentSort(CommentSort::Top));
    QTRY_VERIFY(!provider->isLoadingComments() && !provider->isLoadingMoreComments());
    QCOMPARE(provider->commentsPage(), 1);
    QCOMPARE(provider->comments().size(), firstPage);
    bool sortedTop = false;
    for (const LoggedRequest &r : m_rig->service.requests())
        sortedTop = sortedTop || r.rawQuery.contains("sort=top");
    QVERIFY(sortedTop);
}

void TitleCommentsTest::votesOneAtATime()
{
    auto guest = loaded(sampleTitles::film);
    const qint64 id = guest->comments().at(0).id;
    QCoro::waitFor(guest->voteComment(nullptr, id, "like"));
    QCOMPARE(ToastUtils::instance().message(), QStringLiteral("لطفا ابتدا وارد حساب خود شوید"));

    signIn();
    auto provider = loaded(sampleTitles::film);
    const CommentModel target = provider->comments().at(1);
    m_rig->service.clearLog();
    // Two taps before the answer: one request.
    auto first = provider->voteComment(nullptr, target.id, "like");
    QVERIFY(provider->isVoting(target.id));
    QCoro::waitFor(provider->voteComment(nullptr, target.id, "like"));
    QCoro::waitFor(std::move(first));
    QVERIFY(!provider->isVoting(target.id));
    QCOMPARE(m_rig->service.requests().size(), 1);
    QCOMPARE(m_rig->service.requests().first().body, QByteArray(R"({"vote":"like"})"));
    const CommentModel *liked = CommentTree::find(provider->comments(), target.id);
    QCOMPARE(liked->myVote, std::optional<QString>("like"));
    QCOMPARE(liked->likes, target.likes + 1);

    // The same button again withdraws the vote.
    m_rig->service.clearLog();
    QCoro::waitFor(provider->voteComment(nullptr, target.id, "like"));
    QCOMPARE(m_rig->service.requests().first().body, QByteArray(R"({"vote":"none"})"));
    QCOMPARE(CommentTree::find(provider->comments(), target.id)->myVote, std::nullopt);
}

void TitleCommentsTest::postsRepliesAndBuyPlan()
{
    // A guest's post: false, no request, no toast.
    auto guest = loaded(sampleTitles::film);
    ToastUtils::instance().reset();
    ToastUtils::instance().registerHost(&m_toastHost);
    m_rig->service.clearLog();
    QVERIFY(!QCoro::waitFor(guest->sendComment(nullptr, "سلام", false, std::nullopt, 7)));
    QVERIFY(m_rig->service.requests().isEmpty());
    QCOMPARE(ToastUtils::instance().message(), QString());

    signIn();
    auto provider = loaded(sampleTitles::film);
    const qint64 parent = provider->comments().at(1).id;
    m_rig->service.clearLog();
    QVERIFY(QCoro::waitFor(provider->sendComment(nullptr, "پاسخ من", false, parent, 8)));
    // A reply never carries a score; it goes first among its parent's replies.
    QVERIFY(!m_rig->service.requests().first().body.contains("rating"));
    const CommentModel *withReply = CommentTree::find(provider->comments(), parent);
    QCOMPARE(withReply->replies.first().content, QStringLiteral("پاسخ من"));

    QVERIFY(QCoro::waitFor(provider->sendComment(nullptr, "دیدگاه تازه", true, std::nullopt, 9)));
    QCOMPARE(provider->comments().first().content, QStringLiteral("دیدگاه تازه"));

    // The service wants a plan: the toast offers the subscription page.
    m_rig->service.route("POST", "/content/{id}/comments", [](const Call &) {
        return Reply::failure(403, "lv_subscription_required", "برای ثبت دیدگاه اشتراک تهیه کنید.", "BUY_PLAN");
    }, Access::SignedIn);
    // The failure toast needs a view that is still there.
    QVERIFY(!QCoro::waitFor(provider->sendComment(&m_toastHost, "x", false, std::nullopt, std::nullopt)));
    QCOMPARE(ToastUtils::instance().message(), QStringLiteral("برای ثبت دیدگاه اشتراک تهیه کنید."));
    QCOMPARE(ToastUtils::instance().actionLabel(), QStringLiteral("خرید اشتراک"));
    QVERIFY(ToastUtils::instance().isError());
    ToastUtils::instance().triggerAction();
    QCOMPARE(ShellProvider::instance().currentRoute(), AppRoute::Subscription);
}

void TitleCommentsTest::downloadsFailurePath()
{
    signIn();
    m_rig->service.route("GET", "/content/{id}/downloads", [](const Call &) {
        return Reply::failure(403, "lv_subscription_required", "برای دانلود اشتراک تهیه کنید.", "BUY_PLAN");
    }, Access::SignedIn);
    auto provider = loaded(sampleTitles::series);
    QVERIFY(!QCoro::waitFor(provider->fetchDownloadLinksIfNeeded()));
    QVERIFY(provider->downloadsLoaded());
    QVERIFY(!provider->downloadsAvailable());
    QVERIFY(provider->downloadNeedsPlan());
    QVERIFY(!provider->downloadRetryable());
    QCOMPARE(provider->downloadError(), std::optional<QString>("برای دانلود اشتراک تهیه کنید."));
    // Asked again: the stored answer, no request.
    m_rig->service.clearLog();
    QVERIFY(!QCoro::waitFor(provider->fetchDownloadLinksIfNeeded()));
    QVERIFY(m_rig->service.requests().isEmpty());

    // A retry-later refusal offers the retry, which loads again.
    m_rig->service.route("GET", "/content/{id}/downloads", [](const Call &) {
        return Reply::failure(503, "lv_busy", "سرور مشغول است.", "RETRY_LATER");
    }, Access::SignedIn);
    QVERIFY(!QCoro::waitFor(provider->fetchDownloadLinksIfNeeded(true)));
    QVERIFY(provider->downloadRetryable());
    QVERIFY(!provider->downloadNeedsPlan());
}

QTEST_MAIN(TitleCommentsTest)
#include "tst_title_comments.moc"
