/*
 * Serves comments on titles from memory: listing with a rating summary, posting, editing, deleting
 * and voting. All five routes share one CommentsState, filled with sample comments when the routes
 * are added and kept alive by the handlers themselves. A write handler looks up its target, checks
 * the body and only then changes the state, so a refused request leaves the comments as they were.
 * New comments start as pending, which their author sees and others don't. Comments nest one level
 * deep, and deletion and JSON output rely on that.
 */
#include "comments_endpoints.h"

#include "auth_endpoints.h"
#include "catalogue_sample.h"
#include "content_endpoints.h"
#include "listing_support.h"
#include "test_service.h"

#include <QJsonArray>

#include <algorithm>
#include <memory>

namespace lv::testservice {

namespace {

QString contentMissingText() { return QStringLiteral("عنوان مورد نظر پیدا نشد."); }
QString commentMissingText() { return QStringLiteral("دیدگاه مورد نظر پیدا نشد."); }
QString closedText() { return QStringLiteral("ثبت دیدگاه برای این عنوان بسته است."); }
QString emptyText() { return QStringLiteral("متن دیدگاه نمی‌تواند خالی باشد."); }
QString ratingText() { return QStringLiteral("امتیاز باید عددی بین ۱ تا ۱۰ باشد."); }
QString notYoursText() { return QStringLiteral("این دیدگاه متعلق به شما نیست."); }
QString postedText() { return QStringLiteral("دیدگاه شما ثبت شد و پس از تأیید نمایش داده می‌شود."); }
QString editedText() { return QStringLiteral("دیدگاه شما ویرایش شد."); }
QString deletedText() { return QStringLiteral("دیدگاه حذف شد."); }
QString planText() { return QStringLiteral("برای ثبت دیدگاه روی این عنوان اشتراک ویژه تهیه کنید."); }

constexpr int kCommentsPageSize = 10;
// Applies after trimming and counts UTF-16 units, as QString::size() does.
constexpr int kMaxLength = 2000;

// One comment or reply. Likes and dislikes are a fixed base, for the seeded numbers, plus the
// votes cast by known users. As votes are keyed by user, a person counts once, and a second vote
// replaces the first.
struct StoredComment
{
    qint64 id = 0;
    qint64 contentId = 0;
    qint64 parentId = 0; // 0: a top-level comment
    qint64 authorId = 0;
    QString authorName;
    bool staff = false;
    QString content;
    bool spoiler = false;
    // Empty means no rating was given; replies never have one.
    std::optional<qint64> rating;
    QString status = QStringLiteral("approved");
    QString createdJalali;
    qint64 baseLikes = 0;
    qint64 baseDislikes = 0;
    QHash<qint64, QString> votes; // by user: "like" or "dislike"

    qint64 likes() const { return baseLikes + std::count(votes.cbegin(), votes.cend(), QStringLiteral("like")); }
    qint64 dislikes() const
    {
        return baseDislikes + std::count(votes.cbegin(), votes.cend(), QStringLiteral("dislike"));
    }
};

bool titleKnown(qint64 id)
{
    return catalogue::title(id) != nullptr;
}

// Only post() refuses on this; list() still shows the comments and passes the result on as
// comments_open. The second closed title is 1003.
bool commentsOpen(qint64 contentId)
{
    return contentId != sampleTitles::endedSeries && contentId != catalogue::firstTitleId + 2;
}

// The day stays within 01 to 28, so it is valid in any month: 0 gives 01, 27 gives 28 and 28 gives
// 01 again. Adding a digit's value to 0x06F0, the Persian zero, turns it into the Persian digit.
QString jalaliDay(int n)
{
    // ۱۴۰۳/۰۲/NN written with Persian digits.
    QString day = QStringLiteral("%1").arg(1 + n % 28, 2, 10, QLatin1Char('0'));
    for (QChar &c : day)
        c = QChar(0x06F0 + c.digitValue());
    return QStringLiteral("۱۴۰۳/۰۲/") + day;
}

// Holds the comments in the order they were added, which is also the order of their ids. In its
// methods a viewer of 0 means nobody is signed in.
class CommentsState
{
public:
    explicit CommentsState(TestService &service) : service(service)
    {
        for (const qint64 contentId : {catalogue::firstTitleId, sampleTitles::film})
            seed(contentId);
    }

    // An author's name is their account's.
    QString nameOf(qint64 userId) { return authDirectory(service)->account(userId).displayName; }

    TestService &service;
    // list() asks this who is looking, since its route doesn't require sign-in; the other handlers
    // pass their call to learn() first.
    BearerUsers bearers;

    // The pointer goes into m_comments, so it must not be used after an add() or remove().
    StoredComment *find(qint64 id)
    {
        for (StoredComment &c : m_comments)
            if (c.id == id)
                return &c;
        return nullptr;
    }

    // Overwrites whatever id the argument has. The returned reference holds until the list next
    // changes.
    StoredComment &add(StoredComment c)
    {
        c.id = m_nextId++;
        m_comments.append(std::move(c));
        return m_comments.last();
    }

    // Taking direct replies along is enough, because post() accepts no reply to a reply; none can
    // be left without a parent.
    void remove(qint64 id)
    {
        m_comments.removeIf([id](const StoredComment &c) { return c.id == id || c.parentId == id; });
    }

    // Newest first.
    QList<const StoredComment *> of(qint64 contentId, qint64 parentId) const
    {
        // Comments are appended as they arrive, so prepending turns the order round. A parentId of
        // 0 selects the top level; the displayed date plays no part.
        QList<const StoredComment *> out;
        for (const StoredComment &c : m_comments)
            if (c.contentId == contentId && c.parentId == parentId)
                out.prepend(&c);
        return out;
    }

    // Calls itself for the replies, which ends after one level. Replies pass through visible(), so
    // a pending one shows up for its author alone. Authors with an even id get a null avatar, so
    // both cases occur in the sample.
    QJsonObject toJson(const StoredComment &c, qint64 viewer) const
    {
        QJsonArray replies;
        QList<const StoredComment *> children = of(c.contentId, c.id);
        std::reverse(children.begin(), children.end()); // replies oldest first
        for (const StoredComment *r : children)
            if (visible(*r, viewer))
                replies.append(toJson(*r, viewer));
        const QString vote = viewer ? c.votes.value(viewer) : QString();
        return {{QStringLiteral("id"), c.id},
                {QStringLiteral("author"),
                 QJsonObject{{QStringLiteral("id"), c.authorId},
                             {QStringLiteral("name"), c.authorName},
                             {QStringLiteral("avatar_url"),
                              c.authorId % 2 ? QJsonValue(catalogue::avatarUrl(c.authorId))
                                             : QJsonValue()},
                             {QStringLiteral("is_staff"), c.staff}}},
                {QStringLiteral("content"), c.content},
                {QStringLiteral("parent_id"), c.parentId ? QJsonValue(c.parentId) : QJsonValue()},
                {QStringLiteral("is_spoiler"), c.spoiler},
                {QStringLiteral("rating"), c.rating ? QJsonValue(*c.rating) : QJsonValue()},
                {QStringLiteral("likes"), c.likes()},
                {QStringLiteral("dislikes"), c.dislikes()},
                {QStringLiteral("my_vote"), vote.isEmpty() ? QJsonValue() : QJsonValue(vote)},
                {QStringLiteral("is_mine"), viewer && c.authorId == viewer},
                {QStringLiteral("status"), c.status},
                {QStringLiteral("created_jalali"), c.createdJalali},
                {QStringLiteral("replies"), replies}};
    }

    // The check for a nonzero viewer keeps a guest from matching a comment whose author id is 0.
    static bool visible(const StoredComment &c, qint64 viewer)
    {
        return c.status == QLatin1String("approved") || (viewer && c.authorId == viewer);
    }

    // Pending ratings stay out of the average, but the viewer's own is reported as my_rating even
    // then. If the viewer rated several times, the latest comment wins.
    QJsonObject ratingOf(qint64 contentId, qint64 viewer) const
    {
        double sum = 0;
        qint64 votes = 0;
        std::optional<qint64> mine;
        for (const StoredComment &c : m_comments) {
            if (c.contentId != contentId || !c.rating)
                continue;
            if (viewer && c.authorId == viewer)
                mine = c.rating;
            if (c.status == QLatin1String("approved")) {
                sum += double(*c.rating);
                ++votes;
            }
        }
        // Rounds to one decimal: the 17 seeded ratings add up to 115, and 115 / 17 = 6.76 becomes
        // 6.8. Without votes the average is null, which avoids dividing by zero.
        return {{QStringLiteral("average"), votes ? QJsonValue(qRound(sum / double(votes) * 10) / 10.0) : QJsonValue()},
                {QStringLiteral("votes"), votes},
                {QStringLiteral("my_rating"), mine ? QJsonValue(*mine) : QJsonValue()}};
    }

private:
    // Adds 38 comments per title: 25 at the top level, two replies under six of those, and one
    // pending. The two seeded titles use ids 9001 to 9076, so the first comment posted gets 9077.
    void seed(qint64 contentId)
    {
        static const char *const texts[] = {"فیلم فوق‌العاده‌ای بود.", "بازی‌ها عالی بود ولی پایانش را دوست نداشتم.",
                                            "موسیقی متن بی‌نظیر است.", "ارزش یک بار دیدن را دارد.",
                                            "در پایان معلوم می‌شود که راوی خودش قاتل است!"};
        for (int i = 0; i < 25; ++i) {
            StoredComment c;
            c.contentId = contentId;
            c.authorId = 100 + i;
            c.authorName = QStringLiteral("کاربر %1").arg(100 + i);
            c.content = QString::fromUtf8(texts[i % 5]);
            c.spoiler = i % 5 == 4;
            if (i % 3 != 2)
                c.rating = 4 + (i * 3) % 7;
            c.createdJalali = jalaliDay(i);
            c.baseLikes = (i * 7) % 23;
            c.baseDislikes = (i * 5) % 6;
            // Keeps the id and not the reference, which the add() calls below could leave
            // dangling.
            const qint64 parent = add(c).id;
            if (i % 4 == 1) {
                StoredComment reply;
                reply.contentId = contentId;
                reply.parentId = parent;
                reply.authorId = 1;
                reply.authorName = QStringLiteral("پشتیبانی");
                reply.staff = true;
                reply.content = QStringLiteral("ممنون از نظر شما.");
                reply.createdJalali = jalaliDay(i + 1);
                add(reply);
                // The copy keeps title, parent and day, so both replies hang under the same
                // comment; add() gives it an id of its own.
                StoredComment other = reply;
                other.authorId = 200 + i;
                other.authorName = QStringLiteral("کاربر %1").arg(200 + i);
                other.staff = false;
                other.content = QStringLiteral("موافقم.");
                other.baseLikes = 2;
                add(other);
            }
        }
        // One of the sample viewer's own, still waiting for moderation, with a vote of theirs elsewhere.
        StoredComment mine;
        mine.contentId = contentId;
        mine.authorId = BearerUsers::sampleViewer;
        mine.authorName = nameOf(BearerUsers::sampleViewer);
        mine.content = QStringLiteral("منتظر فصل بعد هستم.");
        mine.rating = 8;
        mine.status = QStringLiteral("pending");
        mine.createdJalali = jalaliDay(27);
        add(mine);
        m_comments.first().votes.insert(BearerUsers::sampleViewer, QStringLiteral("like"));
    }

    QList<StoredComment> m_comments;
    qint64 m_nextId = 9001;
};

// Text that is empty, not a number or too large for 64 bits gives none, which the handlers answer
// like an unknown id.
std::optional<qint64> idParam(const Call &call, const char *name)
{
    bool ok = false;
    const qint64 id = call.pathParams.value(QLatin1String(name)).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// The viewer's own comments go into "mine", pending ones included, and are kept out of "items", so
// none appears twice. Others' comments must be approved.
Reply list(CommentsState &state, const Call &call)
{
    const auto contentId = idParam(call, "id");
    if (!contentId || !titleKnown(*contentId))
        return notFound("content_not_found", contentMissingText());
    const auto page = pageArgsOf(call, kCommentsPageSize);
    // The page size is fixed, so a request that tries to set per_page is refused, not ignored.
    if (!page || call.query.contains("per_page"))
        return invalidParams("page");
    const QString sort = call.query.contains("sort") ? queryText(call, "sort") : QStringLiteral("newest");
    if (sort != QLatin1String("newest") && sort != QLatin1String("top"))
        return invalidParams("sort");

    const qint64 viewer = state.bearers.userOf(call);
    QList<const StoredComment *> top;
    QJsonArray mine;
    for (const StoredComment *c : state.of(*contentId, 0)) {
        if (viewer && c->authorId == viewer)
            mine.append(state.toJson(*c, viewer));
        else if (c->status == QLatin1String("approved"))
            top << c;
    }
    // Sorts by likes minus dislikes; stable, so ties stay newest first. In the seeded data i = 6
    // leads with 19 - 0, then i = 16 (20 - 2) comes before the older i = 3 (21 - 3).
    if (sort == QLatin1String("top"))
        std::stable_sort(top.begin(), top.end(), [](const StoredComment *a, const StoredComment *b) {
            return a->likes() - a->dislikes() > b->likes() - b->dislikes();
        });
    QJsonArray all;
    for (const StoredComment *c : top)
        all.append(state.toJson(*c, viewer));
    // The own comments come with page 1 alone and aren't counted in the pagination. A guest sees
    // the 25 seeded comments as pages of 10, 10 and 5.
    return Reply::ok(QJsonObject{{QStringLiteral("rating"), state.ratingOf(*contentId, viewer)},
                                 {QStringLiteral("comments_open"), commentsOpen(*contentId)},
                                 {QStringLiteral("mine"), page->page == 1 ? mine : QJsonArray{}},
                                 {QStringLiteral("items"), sliceOf(all, *page)}},
                     {{QStringLiteral("pagination"), paginationOf(all.size(), *page)}});
}

// The text and spoiler flag every write carries; none with the failure set.
std::optional<std::pair<QString, bool>> textOf(const Call &call, Reply *failure)
{
    // Both keys must be present with the right type; a missing is_spoiler is refused, not taken as
    // false.
    const QJsonValue content = call.body.value(QStringLiteral("content"));
    const QJsonValue spoiler = call.body.value(QStringLiteral("is_spoiler"));
    if (!content.isString() || !spoiler.isBool()) {
        *failure = invalidParams(content.isString() ? "is_spoiler" : "content");
        return std::nullopt;
    }
    // Trimming comes first, so a text of spaces counts as empty and outer spaces don't count
    // towards the limit.
    const QString text = content.toString().trimmed();
    if (text.isEmpty() || text.size() > kMaxLength) {
        *failure = fixInput(422, "comment_invalid", emptyText());
        return std::nullopt;
    }
    return std::pair{text, spoiler.toBool()};
}

// A rating key: absent or null is none; otherwise a whole number from 1 to 10.
bool ratingOf(const Call &call, std::optional<qint64> *rating)
{
    // Returning true with *rating untouched means no rating, so callers pass in an empty optional.
    const QJsonValue v = call.body.value(QStringLiteral("rating"));
    if (v.isNull() || v.isUndefined())
        return true;
    const auto n = bodyInteger(call, "rating");
    if (!n || *n < 1 || *n > 10)
        return false;
    *rating = n;
    return true;
}

Reply posted(const CommentsState &state, const StoredComment &c, const QString &message, qint64 viewer)
{
    return Reply::ok(QJsonObject{{QStringLiteral("message"), message}, {QStringLiteral("comment"), state.toJson(c, viewer)}});
}

// The order of checks decides which error a request with several problems gets: unknown title,
// closed comments, plan needed, text, parent, then rating.
Reply post(CommentsState &state, const Call &call)
{
    state.bearers.learn(call);
    const auto contentId = idParam(call, "id");
    if (!contentId || !titleKnown(*contentId))
        return notFound("content_not_found", contentMissingText());
    if (!commentsOpen(*contentId))
        return Reply::failure(403, QStringLiteral("comments_closed"), closedText(), QStringLiteral("NONE"));
    if (*contentId == sampleTitles::planOnly)
        return Reply::failure(403, QStringLiteral("lv_subscription_required"), planText(), QStringLiteral("BUY_PLAN"));
    Reply failure;
    const auto text = textOf(call, &failure);
    if (!text)
        return failure;
    StoredComment c;
    c.contentId = *contentId;
    if (call.body.contains(QStringLiteral("parent_id"))) {
        const auto parent = bodyInteger(call, "parent_id");
        const StoredComment *p = parent ? state.find(*parent) : nullptr;
        // The parent must be on the same title and at the top level, which keeps the nesting to
        // one level.
        if (!p || p->contentId != *contentId || p->parentId != 0)
            return notFound("comment_not_found", commentMissingText());
        c.parentId = p->id;
    }
    // A reply with a rating gets the same error as a rating out of range, so only top-level
    // comments enter the average.
    if (!ratingOf(call, &c.rating) || (c.parentId && c.rating))
        return fixInput(422, "comment_invalid_rating", ratingText());
    c.authorId = call.userId;
    // The name is copied into the comment, so a later change to the account doesn't alter it.
    c.authorName = state.nameOf(call.userId);
    c.content = text->first;
    c.spoiler = text->second;
    c.status = QStringLiteral("pending");
    c.createdJalali = jalaliDay(27);
    return posted(state, state.add(c), postedText(), call.userId);
}

// Shared by edit() and remove(). An unknown id gives 404 and someone else's comment 403; *failure
// is set whenever null is returned.
StoredComment *ownComment(CommentsState &state, const Call &call, Reply *failure)
{
    const auto id = idParam(call, "id");
    StoredComment *c = id ? state.find(*id) : nullptr;
    if (!c) {
        *failure = notFound("comment_not_found", commentMissingText());
        return nullptr;
    }
    if (c->authorId != call.userId) {
        *failure = Reply::failure(403, QStringLiteral("comment_forbidden"), notYoursText(), QStringLiteral("FORBIDDEN"));
        return nullptr;
    }
    return c;
}

Reply edit(CommentsState &state, const Call &call)
{
    state.bearers.learn(call);
    Reply failure;
    StoredComment *c = ownComment(state, call, &failure);
    if (!c)
        return failure;
    const auto text = textOf(call, &failure);
    if (!text)
        return failure;
    // The rating is always sent on an edit; null takes it away.
    if (!call.body.contains(QStringLiteral("rating")))
        return invalidParams("rating");
    // Parsed into a local first, so a bad rating can't leave the comment half edited.
    std::optional<qint64> rating;
    if (!ratingOf(call, &rating) || (c->parentId && rating))
        return fixInput(422, "comment_invalid_rating", ratingText());
    // The status isn't touched: an approved comment stays approved after an edit, and a pending
    // one stays pending.
    c->content = text->first;
    c->spoiler = text->second;
    c->rating = rating;
    return posted(state, *c, editedText(), call.userId);
}

Reply vote(CommentsState &state, const Call &call)
{
    state.bearers.learn(call);
    const auto id = idParam(call, "id");
    StoredComment *c = id ? state.find(*id) : nullptr;
    // Someone else's pending comment gets the same answer as one that doesn't exist.
    if (!c || !CommentsState::visible(*c, call.userId))
        return notFound("comment_not_found", commentMissingText());
    // A missing or non-string value becomes an empty string and ends in the invalid-parameter
    // branch. Taking back a vote that was never cast succeeds and changes nothing.
    const QString vote = call.body.value(QStringLiteral("vote")).toString();
    if (vote == QLatin1String("none"))
        c->votes.remove(call.userId);
    else if (vote == QLatin1String("like") || vote == QLatin1String("dislike"))
        c->votes.insert(call.userId, vote);
    else
        return invalidParams("vote");
    // Read back after the change, so the answer shows the new state. If the sample viewer turns
    // the seeded like on 9001 into a dislike, the counts go from 1 and 0 to 0 and 1.
    const QString now = c->votes.value(call.userId);
    return Reply::ok(QJsonObject{{QStringLiteral("likes"), c->likes()},
                                 {QStringLiteral("dislikes"), c->dislikes()},
                                 {QStringLiteral("my_vote"), now.isEmpty() ? QJsonValue() : QJsonValue(now)}});
}

Reply remove(CommentsState &state, const Call &call)
{
    state.bearers.learn(call);
    Reply failure;
    StoredComment *c = ownComment(state, call, &failure);
    if (!c)
        return failure;
    // Leaves c dangling, so nothing may read it afterwards.
    state.remove(c->id);
    return Reply::ok(QJsonObject{{QStringLiteral("message"), deletedText()}});
}

} // namespace

void addCommentsEndpoints(TestService &service)
{
    const auto state = std::make_shared<CommentsState>(service);
    // Each handler captures the shared pointer, so the state lives as long as a route still uses
    // it, and a comment posted through one route is seen by the others.
    const auto bind = [state](Reply (*handler)(CommentsState &, const Call &)) {
        return [state, handler](const Call &call) { return handler(*state, call); };
    };
    // Open to guests, unlike the four routes below, whose handlers rely on call.userId.
    service.route("GET", QStringLiteral("/content/{id}/comments"), bind(&list));
    service.route("POST", QStringLiteral("/content/{id}/comments"), bind(&post), Access::SignedIn);
    service.route("PATCH", QStringLiteral("/comments/{id}"), bind(&edit), Access::SignedIn);
    service.route("DELETE", QStringLiteral("/comments/{id}"), bind(&remove), Access::SignedIn);
    service.route("PUT", QStringLiteral("/comments/{id}/vote"), bind(&vote), Access::SignedIn);
}

} // namespace lv::testservice
