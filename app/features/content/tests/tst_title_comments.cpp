// The comment tree and the link maps, the comment list models the tab draws,
// and the comment and download halves of the title page's state against the
// local test service: the tree's changes through the state's operations, page
// merging and a late page after a new order, the score summary, votes with a
// request in flight, the BUY_PLAN toast and the download failure path.
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "content_endpoints.h"
#include "listing_support.h"
#include "features/auth/auth_provider.h"
#include "features/content/comment_list_model.h"
#include "features/content/content_detail_provider.h"
#include "features/content/download_links.h"
#include "features/shell/shell_provider.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrlQuery>
#include <QSignalSpy>
#include <QTest>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

namespace {


// "5(6+2(8),7)" is a comment 5 with replies 6 (2 likes, itself with reply 8) and 7.
QList<CommentModel> tree(const QString &text, qsizetype &at)
{
    // Reads the digits at the cursor and leaves it on the first character that is not one. Without
    // a digit the cursor stays and the result is 0.
    const auto number = [&text, &at] {
        const qsizetype start = at;
        while (at < text.size() && text.at(at).isDigit())
            ++at;
        return text.mid(start, at - start).toLongLong();
    };
    QList<CommentModel> out;
    // A closing parenthesis ends the level but is left for the caller. In "5(6+2(8),7)" the outer
    // call reads 5, steps over "(" and recurses; that call reads 6, its 2 likes and, one level
    // deeper, 8, then goes past the comma to 7 and stops at the last ")".
    while (at < text.size() && text.at(at) != u')') {
        CommentModel c;
        c.id = number();
        c.authorName = QStringLiteral("نویسنده");
        c.content = QStringLiteral("دیدگاه ") + QString::number(c.id);
        if (at < text.size() && text.at(at) == u'+') {
            ++at;
            c.likes = number();
        }
        if (at < text.size() && text.at(at) == u'(') {
            ++at;
            c.replies = tree(text, at);
            // Steps over the ")" at which the nested call stopped; otherwise this level would take
            // it for its own end and drop the comments after it.
            ++at;
        }
        out << c;
        if (at < text.size() && text.at(at) == u',')
            ++at;
    }
    return out;
}

// Starts the cursor that the recursive form shares between its levels, so a whole tree can be
// given as one string.
QList<CommentModel> tree(const QString &text)
{
    qsizetype at = 0;
    return tree(text, at);
}

// The inverse of tree(): ids in order, "+n" only where there are likes, parentheses only where
// there are replies. Expected trees can therefore be compared as short strings such as
// "1(2+1,3),4". Author, text and votes by the viewer don't show up in it.
QString shape(const QList<CommentModel> &list)
{
    QStringList parts;
    for (const CommentModel &c : list)
        parts << QString::number(c.id) + (c.likes ? "+" + QString::number(c.likes) : QString())
                     + (c.replies.isEmpty() ? QString() : "(" + shape(c.replies) + ")");
    return parts.join(',');
}

// The same written from what the list models give the views.
QString shape(const CommentListModel *model)
{
    // Goes through the roles rather than comments(), so a row whose reply model disagrees with the
    // stored tree shows up as a different string.
    QStringList parts;
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto c = model->data(model->index(row), CommentListModel::CommentRole).value<CommentModel>();
        const auto *replies = model->data(model->index(row), CommentListModel::RepliesRole).value<CommentListModel *>();
        parts << QString::number(c.id) + (c.likes ? "+" + QString::number(c.likes) : QString())
                     + (replies->rowCount() ? "(" + shape(replies) + ")" : QString());
    }
    return parts.join(',');
}

// The reply model of the comment with that id, at any depth.
CommentListModel *repliesOf(const CommentListModel *model, qint64 id)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->comments().at(row).id == id)
            return model->repliesAt(row);
        if (CommentListModel *found = repliesOf(model->repliesAt(row), id))
            return found;
    }
    return nullptr;
}

// Three top-level comments, with 3 two levels down, so one tree offers a branch, a nested reply
// and a comment without replies.
QList<CommentModel> fixture()
{
    return tree("1(2(3),4),5,6(7)");
}

// Flat comments without likes or replies, for the tests where only order and duplicates matter.
QList<CommentModel> ids(std::initializer_list<qint64> list)
{
    QList<CommentModel> out;
    for (qint64 id : list)
        out << tree(QString::number(id));
    return out;
}

QJsonObject commentJson(const CommentModel &c)
{
    // Nests the replies to any depth in the same form as the comment itself, so a tree written as
    // text comes back from the service with the same shape.
    QJsonArray replies;
    for (const CommentModel &reply : c.replies)
        replies.append(commentJson(reply));
    return {{"id", c.id}, {"author", QJsonObject{{"name", c.authorName}}}, {"content", c.content},
            {"likes", c.likes}, {"replies", replies}};
}

// One comment page as the service sends it.
Reply commentsPage(const QList<CommentModel> &items, bool hasMore, const QJsonValue &average = 7.5, qint64 votes = 4)
{
    // Whether more follows is told by the total alone: 40 against PageArgs{1, 20} leaves a further
    // page, while the number of items sent leaves none. The default average and votes are there
    // for tests that don't look at the score.
    QJsonArray list;
    for (const CommentModel &c : items)
        list.append(commentJson(c));
    return Reply::ok(QJsonObject{{"rating", QJsonObject{{"average", average}, {"votes", votes}}},
                                 {"comments_open", true}, {"mine", QJsonArray()}, {"items", list}},
                     {{"pagination", paginationOf(hasMore ? 40 : items.size(), PageArgs{1, 20})}});
}

// The films' comments are the fixture's; a post answers comment 99, an edit
// the comment with one reply, 98; a deletion is taken.
void serveFixture(TestService &service)
{
    service.route("GET", "/content/{id}/comments", [](const Call &) { return commentsPage(fixture(), false); });
    service.route("POST", "/content/{id}/comments", [](const Call &call) {
        // The answer carries the request's text under the fixed id 99, so a test can tell the
        // service's comment from the fixture's by its id.
        CommentModel posted = tree("99").first();
        posted.content = call.body.value("content").toString();
        return Reply::ok(QJsonObject{{"message", ""}, {"comment", commentJson(posted)}});
    }, Access::SignedIn);
    service.route("PATCH", "/comments/{id}", [](const Call &call) {
        // The answer differs from the stored comment on purpose: editing 4 returns "4(98)", and
        // the new reply proves that the state took over the service's comment instead of patching
        // its own text.
        CommentModel edited = tree(call.pathParams.value("id") + "(98)").first();
        return Reply::ok(QJsonObject{{"message", ""}, {"comment", commentJson(edited)}});
    }, Access::SignedIn);
    service.route("DELETE", "/comments/{id}", [](const Call &) {
        return Reply::ok(QJsonObject{{"message", ""}});
    }, Access::SignedIn);
}

// What a list model and the reply models under it announce, by model: "top"
// and each comment's id for its replies.
class ModelLog
{
public:
    // Must be called once the model holds its starting tree: it visits the rows present now and,
    // through them, the reply models at every depth. Comments inserted later are not followed, so
    // their reply models log nothing.
    void watch(CommentListModel *model, const QString &name = QStringLiteral("top"))
    {
        // The tester checks the model's consistency at every signal and fails the running test if,
        // say, the row count does not fit an announced insertion.
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        const auto log = [this, name](const QString &what) { events << name + ": " + what; };
        // The model is also the context object, which ends each connection together with its
        // model.
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [log](const QModelIndex &, int first, int last) {
            log(QStringLiteral("inserted %1-%2").arg(first).arg(last));
        });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, [log](const QModelIndex &, int first, int last) {
            log(QStringLiteral("removed %1-%2").arg(first).arg(last));
        });
        // Logs the destination as Qt gives it, the row before which the moved one is placed,
        // counted before the move. For a move upwards this is also the final row.
        QObject::connect(model, &QAbstractItemModel::rowsMoved, model,
                         [log](const QModelIndex &, int from, int, const QModelIndex &, int to) {
            log(QStringLiteral("moved %1->%2").arg(from).arg(to));
        });
        QObject::connect(model, &QAbstractItemModel::dataChanged, model, [log](const QModelIndex &at, const QModelIndex &) {
            log(QStringLiteral("changed %1").arg(at.row()));
        });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [log] { log(QStringLiteral("reset")); });
        for (int row = 0; row < model->rowCount(); ++row) {
            CommentListModel *replies = model->repliesAt(row);
            // Keyed by comment id, since rows shift when the tree changes. The pointers are
            // guarded, so the reply model of a deleted comment reads as null once destroyed.
            m_replyModels.insert(model->comments().at(row).id, replies);
            watch(replies, QString::number(model->comments().at(row).id));
        }
    }
    // The reply models of the comments watched, by comment id.
    QHash<qint64, QPointer<CommentListModel>> replyModels() const { return m_replyModels; }

    // One list for all the models in the order the signals came, so a test also pins the sequence
    // of removals, insertions and moves.
    QStringList events;

private:
    // The testers live as long as the log and so watch every change made during the test.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    QHash<qint64, QPointer<CommentListModel>> m_replyModels;
};

// Text that is not valid JSON parses to an empty object without an error, so a slip in a test's
// literal shows up as links that aren't there.
DownloadOptions options(const char *json)
{
    return DownloadOptions::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

// Each test, and each data row, runs against an AppRig of its own, while the session's provider,
// the toasts and the shell are process-wide and carry over. A test sets its routes first, signs in
// if it needs a user, and then calls loaded(), which already fetches the title and its first
// comment page.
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
    void listModelFollowsTheTree_data();
    void listModelFollowsTheTree();
    void ratingSummary_data();
    void ratingSummary();
    void movieLinks();
    void seasonLinksSorted();

    void firstPageMergesOwnComments();
    void failedPageWaitsForTheUser_data();
    void failedPageWaitsForTheUser();
    void votesOneAtATime();
    void postsRepliesAndBuyPlan();
    void downloadsFailurePath();

private:
    void signIn();
    std::unique_ptr<ContentDetailProvider> loaded(qint64 id);

    // Replaced after each test, which also discards the routes a test put in place.
    std::unique_ptr<AppRig> m_rig;
    // Outlives the rigs, and stands in for the view wherever a call shows its toast only by an
    // existing item.
    QQuickItem m_toastHost;
};

void TitleCommentsTest::initTestCase()
{
    m_rig = std::make_unique<AppRig>();
    ToastUtils::instance().reset();
    // Toasts are shown only where a host draws them.
    ToastUtils::instance().registerHost(&m_toastHost);
}

// The order matters: the session ends while its service can still answer, and the process-wide
// AuthProvider then looks again and sees a guest. Qt Test calls this after failed tests too, so a
// sign-in doesn't leak into the next one.
void TitleCommentsTest::cleanup()
{
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
    // Reset first, because a plain assignment would build the new rig while the old one was still
    // alive.
    m_rig.reset();
    m_rig = std::make_unique<AppRig>();
}

// The tokens are issued by the test service itself, so it accepts them on the routes that need a
// signed-in user. The last step lets AuthProvider learn of the session; providers made by loaded()
// are handed that object.
void TitleCommentsTest::signIn()
{
    const auto issued = m_rig->service.issueTokens(kUser);
    QString error;
    const auto pair = lv::TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                           {"refresh_token", issued.refreshToken},
                                           {"expires_at", issued.expiresAt},
                                           {"refresh_expires_at", issued.refreshExpiresAt}},
                                          &error);
    // Checked before the pair is dereferenced. A failure marks the test as failed but returns only
    // from this helper.
    QVERIFY2(pair, qPrintable(error));
    await(Lv::services().session().start(*pair, kUser));
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
}

// Returns a provider that has its title and has finished with the first comment page, whether that
// page came or failed. After five seconds it only warns, and the caller's own checks then fail
// with the values they found.
std::unique_ptr<ContentDetailProvider> TitleCommentsTest::loaded(qint64 id)
{
    auto provider = std::make_unique<ContentDetailProvider>(&AuthProvider::instance());
    QCoro::waitFor(provider->fetchDetail(id));
    // The first comment page starts once the model exists.
    if (!QTest::qWaitFor([&] { return !provider->isLoadingComments(); }, 5000))
        qWarning("the first comment page did not come");
    return provider;
}

// The expected trees are all changes of the fixture "1(2(3),4),5,6(7)". Posted comments come back
// as 99 and edited ones with reply 98, as serveFixture() answers. The ids 9 and 42 are not in the
// tree, so those rows expect it unchanged.
void TitleCommentsTest::treeChanges_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<qint64>("id"); // the comment deleted, answered or edited
    QTest::addColumn<QString>("expected");
    QTest::newRow("remove a branch") << "delete" << qint64(1) << "5,6(7)";
    QTest::newRow("remove a reply from its parent only") << "delete" << qint64(2) << "1(4),5,6(7)";
    QTest::newRow("remove at depth 2") << "delete" << qint64(3) << "1(2,4),5,6(7)";
    QTest::newRow("remove an unknown id") << "delete" << qint64(9) << "1(2(3),4),5,6(7)";
    QTest::newRow("reply to a reply goes first") << "reply" << qint64(2) << "1(2(99,3),4),5,6(7)";
    QTest::newRow("reply to a top-level comment") << "reply" << qint64(6) << "1(2(3),4),5,6(99,7)";
    QTest::newRow("reply to a comment no longer shown") << "reply" << qint64(42) << "1(2(3),4),5,6(7)";
    QTest::newRow("a new comment goes first") << "post" << qint64(0) << "99,1(2(3),4),5,6(7)";
    QTest::newRow("an edit keeps the place") << "edit" << qint64(4) << "1(2(3),4(98)),5,6(7)";
}

// Each change of the tree as the tab asks for it, against a service that
// answers for the fixture: the state's tree and the list models the view
// draws both come out so.
void TitleCommentsTest::treeChanges()
{
    QFETCH(QString, operation);
    QFETCH(qint64, id);
    // Comes before loaded(), which asks for the first comment page, and signIn() comes before it
    // as well since the changing routes want a signed-in user.
    serveFixture(m_rig->service);
    signIn();
    auto provider = loaded(sampleTitles::film);
    // Makes sure the change starts from the fixture; otherwise a wrong load could pass for a wrong
    // operation.
    QCOMPARE(shape(provider->comments()), shape(fixture()));
    if (operation == "delete") {
        QCoro::waitFor(provider->deleteComment(nullptr, id));
    } else if (operation == "edit") {
        QVERIFY(QCoro::waitFor(provider->editComment(nullptr, id, "ویرایش", false, std::nullopt)));
    } else {
        // Only a reply names a parent. A "post" row goes without one, and its id of 0 is not used.
        const std::optional<qint64> parent = operation == "reply" ? std::optional<qint64>(id) : std::nullopt;
        // A parent that went meanwhile leaves the reply unshown; the service took it.
        QVERIFY(QCoro::waitFor(provider->sendComment(nullptr, "پاسخ", false, parent, std::nullopt)));
    }
    QFETCH(QString, expected);
    // The state's tree and the list model are compared apart, so a change that reached one and not
    // the other fails here.
    QCOMPARE(shape(provider->comments()), expected);
    QCOMPARE(shape(provider->commentModel()), expected);
    // Depth-first, each comment before its replies.
    QVERIFY(!CommentTree::find(fixture(), 9));
    // Comment 3 lies two levels down, so finding it shows that the search descends through replies
    // of replies.
    QCOMPARE(CommentTree::find(fixture(), 3)->id, 3);
}

// For a first page, `first` holds the viewer's own comments; for a later one, the list already
// shown. In both cases it keeps its order and the second list adds only ids not yet there: 5,9 and
// 9,7 give 5,9,7.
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
    // Calls the merge functions directly, so no service or sign-in takes part.
    QFETCH(QList<CommentModel>, first);
    QFETCH(QList<CommentModel>, second);
    QFETCH(bool, isFirstPage);
    const QList<CommentModel> merged = isFirstPage ? CommentTree::firstPage(first, second)
                                                                 : CommentTree::appendPage(first, second);
    QFETCH(QString, expected);
    QCOMPARE(shape(merged), expected);
}

// The events pin how few changes a new tree may cause. Removals come first, then insertions, then
// moves: from 1,2,3 to 4,3,1 the model drops row 1 and holds 1,3, inserts 4 in front for 4,1,3,
// and moves row 2 to 1 for 4,3,1. A change among replies is expected from the parent's reply model
// alone, with nothing from the top list.
void TitleCommentsTest::listModelFollowsTheTree_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("the same tree") << "1(2),3" << "1(2),3" << QStringList();
    QTest::newRow("a vote on a reply changes its row only") << "1(2,3),4" << "1(2+1,3),4" << QStringList{"1: changed 0"};
    QTest::newRow("a vote on a comment leaves its replies")
        << "1(2,3),4" << "1+5(2,3),4" << QStringList{"top: changed 0"};
    QTest::newRow("a reply goes first among its parent's") << "1(2),4" << "1(9,2),4" << QStringList{"1: inserted 0-0"};
    QTest::newRow("a reply to a reply") << "1(2(3)),4" << "1(2(9,3)),4" << QStringList{"2: inserted 0-0"};
    // One removal at the top is all: the reply models under the deleted comment don't announce
    // their own rows as going.
    QTest::newRow("a deleted branch goes whole") << "1(2(3)),4" << "4" << QStringList{"top: removed 0-0"};
    QTest::newRow("a deleted reply") << "1(2,3),4" << "1(3),4" << QStringList{"1: removed 0-0"};
    QTest::newRow("a later page") << "1,2" << "1,2,3,4" << QStringList{"top: inserted 2-3"};
    QTest::newRow("a new own comment first") << "1,2" << "0,1,2" << QStringList{"top: inserted 0-0"};
    QTest::newRow("another order moves the rows") << "1(2),3,4" << "4,1(2),3" << QStringList{"top: moved 2->0"};
    QTest::newRow("another order with one new and one gone")
        << "1,2,3" << "4,3,1" << QStringList{"top: removed 1-1", "top: inserted 0-0", "top: moved 2->1"};
}

// A new tree reaches the views as row changes where it differs, at every
// depth; never a reset, and a comment that stays keeps its reply model.
void TitleCommentsTest::listModelFollowsTheTree()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    CommentListModel model;
    model.setComments(tree(before));
    QCOMPARE(shape(&model), before);
    ModelLog log;
    // Attached after the first tree is in, so the log holds the second setComments() alone.
    log.watch(&model);
    model.setComments(tree(after));
    QCOMPARE(shape(&model), after);
    QFETCH(QStringList, events);
    QCOMPARE(log.events, events);
    const auto kept = log.replyModels();
    // Compares pointers, not contents: a view bound to a reply model keeps its delegates only if
    // the comment still has the same model object. Comments that left the tree are passed over.
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (CommentTree::find(model.comments(), it.key()))
            QCOMPARE(repliesOf(&model, it.key()), it.value().data());
}

// Covers rounding (7.46 reads 7.5), the kept zero of a whole average (8 reads 8.0) and the two
// cases without a summary. With no votes even an average of 9.0 gives empty text.
void TitleCommentsTest::ratingSummary_data()
{
    QTest::addColumn<QJsonValue>("average");
    QTest::addColumn<qint64>("votes");
    QTest::addColumn<QString>("summary");
    QTest::newRow("one decimal") << QJsonValue(7.46) << qint64(12) << QStringLiteral("7.5 از ۱۰ • 12 رأی");
    QTest::newRow("a whole average") << QJsonValue(8) << qint64(3) << QStringLiteral("8.0 از ۱۰ • 3 رأی");
    QTest::newRow("no votes") << QJsonValue(9.0) << qint64(0) << QString();
    QTest::newRow("no average") << QJsonValue(QJsonValue::Null) << qint64(5) << QString();
}

// The score summary of the first page: the average with one decimal, " از ۱۰ • ",
// the votes and " رأی"; nothing without votes or average.
void TitleCommentsTest::ratingSummary()
{
    QFETCH(QJsonValue, average);
    QFETCH(qint64, votes);
    // Set before the provider loads, as the summary comes with the first comment page. The single
    // comment in it plays no part in the result.
    m_rig->service.route("GET", "/content/{id}/comments", [average, votes](const Call &) {
        return commentsPage(ids({1}), false, average, votes);
    });
    auto provider = loaded(sampleTitles::film);
    QFETCH(QString, summary);
    QCOMPARE(provider->ratingSummary(), summary);
}

void TitleCommentsTest::movieLinks()
{
    // Each quality of a version gives one row if it has a file of its own. Here the dubbed 720p
    // lists only episodes and falls out, which leaves dubbed 1080p and original 480p in the order
    // sent.
    const auto links = DownloadLinks::movieLinks(options(R"({"type": "movie", "versions": [
        {"type": "dubbed", "label": "دوبله فارسی", "files": [
            {"quality": "1080p", "url": "https://dl.test/a", "size": "2 GB", "encoder": "x265", "description": "HDR"},
            {"quality": "720p", "episodes": [{"number": 1, "url": "https://dl.test/e1"}]}]},
        {"type": "original", "files": [{"quality": "480p", "url": "https://dl.test/b", "encoder": ""}]}]})"));
    QCOMPARE(links.size(), 2); // the quality without a single file gives no row
    QCOMPARE(links.at(0).title, QStringLiteral("دوبله فارسی • 1080p"));
    // Size, encoder and description, in that order. The empty encoder of the second link below
    // gives no tag, so its list is empty.
    QCOMPARE(links.at(0).tags(), QStringList({"2 GB", "x265", "HDR"}));
    QCOMPARE(links.at(1).title, QStringLiteral(" • 480p")); // no label
    QCOMPARE(links.at(1).tags(), QStringList());
}

void TitleCommentsTest::seasonLinksSorted()
{
    // Seasons and episodes are sent out of order, 3, 1, 2 and 10, 2, 1. Episode 10 shows that the
    // sort goes by number, since sorting by text would put it before 2. Season 1 has a pack
    // without episodes and season 2 no version at all, yet both must stay in the list.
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
    // The heading counts all three episodes, the one with an empty address included, while links()
    // further down returns just two.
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
    // Remembered so that the next page can be shown to have added comments, whatever number the
    // service's sample data holds.
    const qsizetype firstPage = list.size();

    // Drops the requests made while loading, so the count below is that of the two calls to
    // loadMoreComments() alone.
    m_rig->service.clearLog();
    provider->loadMoreComments();
    provider->loadMoreComments(); // while one is loading: nothing more
    QTRY_VERIFY(!provider->isLoadingMoreComments());
    QCOMPARE(m_rig->service.requests().size(), 1);
    QVERIFY(provider->comments().size() > firstPage);
    QCOMPARE(provider->commentsPage(), 2);

    // A new order while the next page loads: that page's answer, held until
    // page 1 of the new order is in, is dropped when it comes.
    m_rig->service.clearLog();
    // Any page but the first is held open, which keeps the old order's page 2 in flight for as
    // long as the test wants. Page 1 answers at once with 901 and 902 and says that more follows.
    m_rig->service.route("GET", "/content/{id}/comments", [](const Call &call) {
        if (QUrlQuery(QString::fromLatin1(call.request.rawQuery)).queryItemValue("page") != "1")
            return Reply::hold();
        return commentsPage(ids({901, 902}), true);
    });
    provider->loadMoreComments();
    // The old request has to reach the service before the order changes; otherwise there would be
    // no late answer to drop.
    QTRY_COMPARE(m_rig->service.heldCount(), 1);
    QCoro::waitFor(provider->changeCommentSort(CommentSort::Top));
    QCOMPARE(shape(provider->comments()), QStringLiteral("901,902"));
    // Released only now, with comment 903 and no further page. If the state took it, 903 would
    // join the list, the page would become 2 and hasMoreComments() would turn false; the checks
    // below rule out each of these.
    QCOMPARE(m_rig->service.answerHeld(commentsPage(ids({903}), false)), 1);
    QTest::qWait(300); // the held answer arrives
    QCOMPARE(shape(provider->comments()), QStringLiteral("901,902"));
    QCOMPARE(provider->commentsPage(), 1);
    QVERIFY(provider->hasMoreComments());
    QVERIFY(!provider->isLoadingComments() && !provider->isLoadingMoreComments());
    // The order has to be asked of the service from page 1, not made by sorting the comments
    // already loaded.
    bool sortedTop = false;
    for (const LoggedRequest &r : m_rig->service.requests())
        sortedTop = sortedTop || (r.rawQuery.contains("sort=top") && r.rawQuery.contains("page=1"));
    QVERIFY(sortedTop);
}

// The number is the page that fails: 2 is reached through loadMoreComments(), 1 already while the
// provider loads.
void TitleCommentsTest::failedPageWaitsForTheUser_data()
{
    QTest::addColumn<int>("failing");
    QTest::newRow("a later page: a toast, the list as it was") << 2;
    QTest::newRow("the first page: the error with its retry") << 1;
}

// A failed page is asked for once; only the user's "more" (a later page) or
// retry (the first) asks again.
void TitleCommentsTest::failedPageWaitsForTheUser()
{
    QFETCH(int, failing);
    const QString busy = QStringLiteral("سرور مشغول است.");
    // Shared with the route's handler, so the test can bring the service back later without
    // setting the route again.
    auto down = std::make_shared<bool>(true);
    m_rig->service.route("GET", "/content/{id}/comments", [failing, down](const Call &call) {
        const int page = QUrlQuery(QString::fromLatin1(call.request.rawQuery)).queryItemValue("page").toInt();
        if (page == failing && *down)
            return Reply::failure(503, "lv_busy", "سرور مشغول است.", "RETRY_LATER");
        return page == 1 ? commentsPage(ids({1, 2}), true) : commentsPage(ids({3}), false);
    });
    // Counts only comment requests, since loading a title asks for other things too.
    const auto asked = [this] {
        int n = 0;
        for (const LoggedRequest &r : m_rig->service.requests())
            n += r.path.endsWith("/comments");
        return n;
    };
    auto provider = loaded(sampleTitles::film);
    if (failing > 1) {
        // Leaves the first page's successful request out of the count. In the other case the log
        // stays as it is, because there the failing request is the one made by loaded().
        m_rig->service.clearLog();
        provider->loadMoreComments();
        QTRY_VERIFY(!provider->isLoadingMoreComments());
        QCOMPARE(ToastUtils::instance().message(), busy);
        QVERIFY(ToastUtils::instance().isError());
        QCOMPARE(shape(provider->comments()), QStringLiteral("1,2"));
        QCOMPARE(provider->commentsPage(), 1);
        QVERIFY(provider->hasMoreComments());
        QCOMPARE(provider->commentsError(), std::nullopt);
    } else {
        QCOMPARE(provider->commentsError(), std::optional<QString>(busy));
        QVERIFY(provider->comments().isEmpty());
        QVERIFY(!provider->hasMoreComments());
        // With the first page failed there is no page to continue from, so this call must not send
        // a request; the count of 1 below covers it.
        provider->loadMoreComments(); // nothing to go on from
    }
    // Leaves time for a repeated request to show up before counting, as one sent on the state's
    // own account would come only later.
    QTest::qWait(300);
    QCOMPARE(asked(), 1);

    *down = false;
    m_rig->service.clearLog();
    if (failing > 1) {
        provider->loadMoreComments();
        QTRY_VERIFY(!provider->isLoadingMoreComments());
    } else {
        QCoro::waitFor(provider->retryComments());
    }
    QCOMPARE(asked(), 1);
    // After page 2 fails and is asked again, the list is 1,2,3 on page 2 with nothing more to
    // load. After page 1 is retried it is 1,2 on page 1, and a second page remains.
    QCOMPARE(shape(provider->comments()), failing > 1 ? QStringLiteral("1,2,3") : QStringLiteral("1,2"));
    QCOMPARE(provider->commentsPage(), failing);
    QCOMPARE(provider->hasMoreComments(), failing == 1);
    QCOMPARE(provider->commentsError(), std::nullopt);
}

void TitleCommentsTest::votesOneAtATime()
{
    auto guest = loaded(sampleTitles::film);
    const qint64 id = guest->comments().at(0).id;
    // A guest's vote ends in a toast asking to sign in.
    QCoro::waitFor(guest->voteComment(nullptr, id, "like"));
    QCOMPARE(ToastUtils::instance().message(), QStringLiteral("لطفا ابتدا وارد حساب خود شوید"));

    signIn();
    auto provider = loaded(sampleTitles::film);
    // A copy, because the provider's own comment changes with the vote and the old like count is
    // needed for comparison.
    const CommentModel target = provider->comments().at(1);
    m_rig->service.clearLog();
    // Two taps before the answer: one request.
    auto first = provider->voteComment(nullptr, target.id, "like");
    QVERIFY(provider->isVoting(target.id));
    // Returns while the first vote is still open and sends nothing, which the single logged
    // request confirms.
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
    // The state sends "none" by itself when the vote given equals the one already held; the caller
    // passes "like" both times.
    QCoro::waitFor(provider->voteComment(nullptr, target.id, "like"));
    QCOMPARE(m_rig->service.requests().first().body, QByteArray(R"({"vote":"none"})"));
    // Looked up again, as a pointer into the earlier list need not outlive a change of the tree.
    QCOMPARE(CommentTree::find(provider->comments(), target.id)->myVote, std::nullopt);
}

void TitleCommentsTest::postsRepliesAndBuyPlan()
{
    // A guest's post: false, no request, no toast.
    auto guest = loaded(sampleTitles::film);
    // Clears what an earlier test may have shown, so that the empty message below really means no
    // toast.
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
    // A score of 8 is passed along with the parent on purpose, to see it left out of the request
    // body.
    QVERIFY(QCoro::waitFor(provider->sendComment(nullptr, "پاسخ من", false, parent, 8)));
    // A reply never carries a score; it goes first among its parent's replies.
    QVERIFY(!m_rig->service.requests().first().body.contains("rating"));
    const CommentModel *withReply = CommentTree::find(provider->comments(), parent);
    QCOMPARE(withReply->replies.first().content, QStringLiteral("پاسخ من"));

    QVERIFY(QCoro::waitFor(provider->sendComment(nullptr, "دیدگاه تازه", true, std::nullopt, 9)));
    // A new top-level comment goes to the front, ahead of those the list already had.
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
    // Runs the action behind the toast's button, and the shell's route shows that it leads to the
    // subscription page.
    ToastUtils::instance().triggerAction();
    QCOMPARE(ShellProvider::instance().currentRoute(), AppRoute::Subscription);
}

// A refused download list is stored as an answer of its own. It counts as loaded but not
// available, and the action sent with the failure decides what is offered: BUY_PLAN asks for a
// plan without a retry, RETRY_LATER the reverse.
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
    // The stored refusal is returned as false again, so opening the tab repeatedly costs no
    // further request.
    QVERIFY(!QCoro::waitFor(provider->fetchDownloadLinksIfNeeded()));
    QVERIFY(m_rig->service.requests().isEmpty());

    // A retry-later refusal offers the retry, which loads again.
    m_rig->service.route("GET", "/content/{id}/downloads", [](const Call &) {
        return Reply::failure(503, "lv_busy", "سرور مشغول است.", "RETRY_LATER");
    }, Access::SignedIn);
    // The argument `true` asks the service again despite the stored answer. The new failure
    // replaces the old one, so the need for a plan is gone and the retry appears.
    QVERIFY(!QCoro::waitFor(provider->fetchDownloadLinksIfNeeded(true)));
    QVERIFY(provider->downloadRetryable());
    QVERIFY(!provider->downloadNeedsPlan());
}

// Runs the private slots as tests, with initTestCase() once at the start and cleanup() after each
// test and data row. The moc file is included below because the Q_OBJECT class is declared in this
// source file rather than in a header.
QTEST_MAIN(TitleCommentsTest)
#include "tst_title_comments.moc"
