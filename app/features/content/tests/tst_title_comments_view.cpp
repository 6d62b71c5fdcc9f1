// The comments tab by keyboard against the local test service: an empty
// composer warns, a comment is posted with its score and spoiler flag, another
// user's comment is answered (the reply indented from the start side), one's own is edited and deleted, and a like
// and a dislike are sent, shown by a filled icon, and withdrawn by a second press. A grab of the tab with its replies
// goes under grabs/title. By keys also: the composer's field left by arrows and
// Tab and scrolled with its caret, the reply and edit banners' cancel, and the
// focus kept when a press hides, remakes or removes its control.
#include "main/static_qml_modules.h"
#include "auth/auth_session.h"
#include "catalogue_images.h"
#include "content_endpoints.h"
#include "core/input/focus_navigator.h"
#include "features/auth/auth_provider.h"
#include "features/content/content_detail_provider.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_provider.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QDir>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTest>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

namespace {


QByteArray commentsScene(qint64 contentId)
{
    return QByteArray(R"(
import QtQuick
import Lumivor
import Lumivor.Title
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    ContentDetailScreenDesktop { objectName: "page"; anchors.fill: parent; contentId: )")
        + QByteArray::number(contentId) + R"( }
    ToastHost { anchors.fill: parent }
}
)";
}


} // namespace

class TitleCommentsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void postReplyEditVoteAndDeleteByKeyboard();
    void composerLeftByArrowsAndTab();
    void bannersByKeys_data();
    void bannersByKeys();
    void focusOutlivesTheControlsItChanged_data();
    void focusOutlivesTheControlsItChanged();
    void morePagesByKeys();

private:
    QQuickItem *focused() const { return m_view->view.activeFocusItem(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&m_view->view, k, modifiers); }
    void openComments();
    void signIn() { QVERIFY(signInAs(m_rig->service, kUser)); }
    void press(QQuickItem *control);
    void type(const QString &text);
    QQuickItem *card(qint64 id) const { return m_view->find(qPrintable("comment" + QString::number(id))); }
    QQuickItem *in(qint64 id, const char *name) const { return findUnder(card(id), name); }
    // The last request of that method whose path ends so, and its body.
    QJsonObject lastBody(const QByteArray &method, const QString &tail) const;
    int requests(const QByteArray &method, const QString &tail) const;
    // How many pixels of an icon are drawn in its full colour.
    int inkOf(QQuickItem *icon) const;
    ContentDetailProvider *provider() const
    {
        return m_view->find("page")->property("provider").value<ContentDetailProvider *>();
    }

    std::unique_ptr<CatalogueImages> m_images; // the avatars
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<TestView> m_view;
};

void TitleCommentsViewTest::initTestCase()
{
    QSslConfiguration::setDefaultConfiguration(trustingTestCa());
    m_images = std::make_unique<CatalogueImages>(sharedPki());
    QVERIFY(m_images->isListening());
    m_rig = std::make_unique<AppRig>();
    ShellProvider::instance().resetToInitialState();
    ProfileProvider::instance().clearProfileState();
    ToastUtils::instance().reset();
    signIn();
    m_view = std::make_unique<TestView>(commentsScene(sampleTitles::film), QSize(1280, 900));
    QVERIFY(m_view->ready());
    FocusNavigator::instance().attach(&m_view->view);
}

void TitleCommentsViewTest::cleanupTestCase()
{
    FocusNavigator::instance().detach();
    m_view.reset();
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
}


int TitleCommentsViewTest::inkOf(QQuickItem *icon) const
{
    if (!icon)
        return -1;
    const QImage shot = m_view->view.grabWindow();
    const qreal dpr = shot.devicePixelRatio();
    const QRect box = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height())).toAlignedRect();
    const QColor ground = shot.pixelColor(QPointF((box.left() - 2) * dpr, box.center().y() * dpr).toPoint());
    // Pixels drawn in full, not the edges' blend: an outline's thin lines
    // have few of them.
    QList<int> differences;
    for (int y = int(box.top() * dpr); y < int(box.bottom() * dpr); ++y)
        for (int x = int(box.left() * dpr); x < int(box.right() * dpr); ++x) {
            const QColor c = shot.pixelColor(x, y);
            differences << qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue());
        }
    const int most = differences.isEmpty() ? 0 : *std::max_element(differences.cbegin(), differences.cend());
    const int ink = int(std::count_if(differences.cbegin(), differences.cend(), [most](int d) { return d > 60 && d * 10 >= most * 8; }));
    return ink;
}

void TitleCommentsViewTest::press(QQuickItem *control)
{
    QVERIFY(control);
    QVERIFY(control->isVisible());
    control->forceActiveFocus();
    QVERIFY(control->hasActiveFocus());
    QTest::keyClick(&m_view->view, Qt::Key_Return);
}

void TitleCommentsViewTest::type(const QString &text)
{
    QQuickItem *field = m_view->find("composerField");
    QVERIFY(field);
    QTRY_VERIFY(field->hasActiveFocus());
    // Typed as text events (a window has no keyClicks in this Qt).
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&m_view->view, &press);
        QCoreApplication::sendEvent(&m_view->view, &release);
    }
}

QJsonObject TitleCommentsViewTest::lastBody(const QByteArray &method, const QString &tail) const
{
    QJsonObject body;
    for (const LoggedRequest &r : m_rig->service.requests())
        if (r.method == method && r.path.endsWith(tail))
            body = QJsonDocument::fromJson(r.body).object();
    return body;
}

int TitleCommentsViewTest::requests(const QByteArray &method, const QString &tail) const
{
    int n = 0;
    for (const LoggedRequest &r : m_rig->service.requests())
        n += r.method == method && r.path.endsWith(tail);
    return n;
}

void TitleCommentsViewTest::openComments()
{
    if (m_view->find("commentsTab") && m_view->find("commentsTab")->isVisible())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(m_view->find("tab_comments") && m_view->find("tab_comments")->isVisible(), 10000);
    press(m_view->find("tab_comments"));
    QTRY_VERIFY_WITH_TIMEOUT(m_view->find("commentsTab") && m_view->find("commentsTab")->isVisible()
                                 && provider()->comments().size() > 1, 10000);
}

void TitleCommentsViewTest::postReplyEditVoteAndDeleteByKeyboard()
{
    openComments();
    const QString posts = "/content/" + QString::number(sampleTitles::film) + "/comments";

    // The summary as it is written: the average with one decimal, then the votes.
    QTRY_VERIFY(m_view->find("ratingSummary") && m_view->find("ratingSummary")->isVisible());
    const QString summary = m_view->find("ratingSummary")->property("text").toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9] از ۱۰ • [1-9][0-9]* رأی$")).match(summary).hasMatch(),
             qPrintable(summary));

    // Avatars the service names arrive; an author without one shows the person icon.
    bool pictured = false, plain = false;
    for (const CommentModel &c : provider()->comments()) {
        QTRY_VERIFY(card(c.id));
        if (c.avatarUrl.isEmpty()) {
            QTRY_VERIFY(in(c.id, "commentAvatarIcon") && in(c.id, "commentAvatarIcon")->isVisible());
            plain = true;
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(in(c.id, "commentAvatar")->property("status").toInt(), 1, 10000); // Image.Ready
            pictured = true;
        }
    }
    QVERIFY(pictured && plain);

    // An empty composer only warns.
    press(m_view->find("sendComment"));
    QCOMPARE(ToastUtils::instance().message(), QStringLiteral("لطفاً متن دیدگاه خود را بنویسید."));
    QCOMPARE(requests("POST", posts), 0);

    // A new comment with a score of 8 and the spoiler flag.
    m_view->find("composerField")->forceActiveFocus();
    type(QStringLiteral("فیلم خوبی بود"));
    press(m_view->find("star8"));
    press(m_view->find("spoilerToggle"));
    press(m_view->find("sendComment"));
    QTRY_COMPARE_WITH_TIMEOUT(requests("POST", posts), 1, 5000);
    QJsonObject body = lastBody("POST", posts);
    QCOMPARE(body.value("content").toString(), QStringLiteral("فیلم خوبی بود"));
    QCOMPARE(body.value("is_spoiler").toBool(), true);
    QCOMPARE(body.value("rating").toInt(), 8);
    QVERIFY(!body.contains("parent_id"));
    QTRY_COMPARE(m_view->find("composerField")->property("text").toString(), QString()); // reset
    const CommentModel mine = provider()->comments().first();
    QVERIFY(mine.isMine);
    QCOMPARE(mine.content, QStringLiteral("فیلم خوبی بود"));
    QTRY_VERIFY(card(mine.id));
    QVERIFY(in(mine.id, "spoilerMask")->isVisible());

    // A reply to another user's comment names its author in the banner.
    qint64 other = 0;
    QString author;
    for (const CommentModel &c : provider()->comments())
        if (!c.isMine) {
            other = c.id;
            author = c.authorName;
            break;
        }
    QVERIFY(other);
    press(in(other, "replyComment"));
    QCOMPARE(m_view->find("composerBannerText")->property("text").toString(), "در حال پاسخ به " + author);
    type(QStringLiteral("موافقم"));
    press(m_view->find("sendComment"));
    QTRY_COMPARE_WITH_TIMEOUT(requests("POST", posts), 2, 5000);
    body = lastBody("POST", posts);
    QCOMPARE(body.value("parent_id").toInteger(), other);
    QCOMPARE(body.value("content").toString(), QStringLiteral("موافقم"));
    QTRY_VERIFY(!m_view->find("composerBanner")->isVisible());
    const auto repliesOf = [this](qint64 id) {
        for (const CommentModel &c : provider()->comments())
            if (c.id == id)
                return c.replies;
        return QList<CommentModel>();
    };
    QTRY_VERIFY(!repliesOf(other).isEmpty() && repliesOf(other).first().content == QStringLiteral("موافقم"));
    const qint64 reply = repliesOf(other).first().id;
    QTRY_VERIFY(card(reply));
    // Indented 24 px from the start side, the right in this mirrored layout.
    const auto rightEdge = [](QQuickItem *item) { return item->mapToScene({item->width(), 0}).x(); };
    QTRY_COMPARE(rightEdge(card(other)) - rightEdge(card(reply)), 24.0);
    QVERIFY(!in(reply, "replyComment")->isVisible()); // a reply is not answered
    QVERIFY(in(reply, "editComment")->isVisible());

    // Editing one's own comment fills the composer with it.
    press(in(mine.id, "editComment"));
    QCOMPARE(m_view->find("composerBannerText")->property("text").toString(), QStringLiteral("در حال ویرایش دیدگاه شما"));
    QCOMPARE(m_view->find("composerField")->property("text").toString(), QStringLiteral("فیلم خوبی بود"));
    QCOMPARE(m_view->find("sendComment")->property("label").toString(), QStringLiteral("ذخیره ویرایش"));
    QTest::keyClick(&m_view->view, Qt::Key_End);
    type(QStringLiteral("!"));
    press(m_view->find("spoilerToggle")); // no spoiler any more
    press(m_view->find("sendComment"));
    const QString edits = "/comments/" + QString::number(mine.id);
    QTRY_COMPARE_WITH_TIMEOUT(requests("PATCH", edits), 1, 5000);
    body = lastBody("PATCH", edits);
    QCOMPARE(body.value("content").toString(), QStringLiteral("فیلم خوبی بود!"));
    QCOMPARE(body.value("is_spoiler").toBool(), false);
    QCOMPARE(body.value("rating").toInt(), 8);
    QTRY_COMPARE(in(mine.id, "commentText")->property("text").toString(), QStringLiteral("فیلم خوبی بود!"));
    QVERIFY(in(mine.id, "commentText")->isVisible());

    // A like, then the same press withdraws it; then a dislike, withdrawn too.
    // One's vote shows by its shape, not by its colour alone: a filled icon
    // has far more pixels in its full colour than the outline.
    const QString votes = "/comments/" + QString::number(other) + "/vote";
    const auto icon = [this, other](const char *button) { return findUnder(in(other, button), "voteIcon"); };
    const int likeInk = inkOf(icon("likeComment"));
    const int dislikeInk = inkOf(icon("dislikeComment"));
    QVERIFY2(likeInk > 0 && dislikeInk > 0, "the outlines are drawn");
    QQuickItem *like = in(other, "likeComment");
    const int likes = like->property("label").toString().toInt();
    press(like);
    QTRY_COMPARE_WITH_TIMEOUT(requests("PUT", votes), 1, 5000);
    QCOMPARE(lastBody("PUT", votes).value("vote").toString(), QString("like"));
    QTRY_COMPARE(in(other, "likeComment")->property("label").toString(), QString::number(likes + 1));
    QTRY_COMPARE(in(other, "likeComment")->property("active").toBool(), true);
    QTRY_VERIFY2(inkOf(icon("likeComment")) > likeInk * 3 / 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(inkOf(icon("likeComment"))).arg(likeInk)));
    press(in(other, "likeComment"));
    QTRY_COMPARE_WITH_TIMEOUT(requests("PUT", votes), 2, 5000);
    QCOMPARE(lastBody("PUT", votes).value("vote").toString(), QString("none"));
    QTRY_COMPARE(in(other, "likeComment")->property("label").toString(), QString::number(likes));
    press(in(other, "dislikeComment"));
    QTRY_COMPARE_WITH_TIMEOUT(requests("PUT", votes), 3, 5000);
    QCOMPARE(lastBody("PUT", votes).value("vote").toString(), QString("dislike"));
    QTRY_COMPARE(in(other, "dislikeComment")->property("active").toBool(), true);
    QTRY_VERIFY2(inkOf(icon("dislikeComment")) > dislikeInk * 3 / 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(inkOf(icon("dislikeComment"))).arg(dislikeInk)));
    press(in(other, "dislikeComment"));
    QTRY_COMPARE_WITH_TIMEOUT(requests("PUT", votes), 4, 5000);
    QTRY_COMPARE(in(other, "dislikeComment")->property("active").toBool(), false);
    QVERIFY(inkOf(icon("likeComment")) < likeInk * 3 / 2);

    // The grab: the new comment first, the answered one with its reply.
    QQuickItem *scroll = m_view->find("contentScroll");
    QQuickItem *tabBar = m_view->find("tabBar");
    scroll->setProperty("contentY", tabBar->y() - 8);
    QTest::qWait(400);
    const QDir grabs(QCoreApplication::applicationDirPath() + QStringLiteral("/../grabs/title"));
    QVERIFY(QDir().mkpath(grabs.path()));
    QVERIFY(m_view->view.grabWindow().save(grabs.filePath("comments-keyboard.png")));

    // Deleting one's own comment: at once, without a question.
    press(in(mine.id, "deleteComment"));
    QTRY_COMPARE_WITH_TIMEOUT(requests("DELETE", edits), 1, 5000);
    QTRY_VERIFY(!card(mine.id));
    QVERIFY(provider()->comments().first().id != mine.id);
}

// The composer's field holds two lines: Up and Down move the caret between
// them and leave the field only past its first and last; Tab steps on to the
// score and never types a tab.
void TitleCommentsViewTest::composerLeftByArrowsAndTab()
{
    openComments();
    QQuickItem *field = m_view->find("composerField");
    QVERIFY(field && field->isVisible());
    QQuickItem *tabButton = m_view->find("tab_comments");
    tabButton->forceActiveFocus();
    for (int i = 0; i < 6 && focused() != field; ++i)
        key(Qt::Key_Down);
    QCOMPARE(focusedName(), QStringLiteral("composerField"));
    field->setProperty("text", QString());
    type(QStringLiteral("یک"));
    key(Qt::Key_Return);
    type(QStringLiteral("دو"));
    QCOMPARE(field->property("lineCount").toInt(), 2);

    // On the last line: Down leaves for the row of score, spoiler and send.
    key(Qt::Key_Down);
    QVERIFY2(focusedName().startsWith("star") || focusedName() == "spoilerToggle" || focusedName() == "sendComment",
             qPrintable(focusedName()));
    key(Qt::Key_Up);
    QCOMPARE(focused(), field);
    // Back in the field the caret climbs its lines before Up leaves it.
    QTest::keyClick(&m_view->view, Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Up);
    QCOMPARE(focused(), field);
    key(Qt::Key_Up);
    QVERIFY2(focused() != field, qPrintable(focusedName()));
    QCOMPARE(field->property("text").toString(), QStringLiteral("یک\nدو"));

    // Tab from the field steps on to the stars, Shift+Tab comes back.
    field->forceActiveFocus();
    key(Qt::Key_Tab);
    QVERIFY2(focusedName() == "star1", qPrintable(focusedName()));
    QCOMPARE(field->property("text").toString(), QStringLiteral("یک\nدو"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), field);

    // Along the row by arrows: each star, the spoiler switch and the send button.
    QTest::keyClick(&m_view->view, Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Down);
    QStringList row{focusedName()};
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left})
        for (int i = 0; i < 14; ++i) {
            key(k);
            if (!row.contains(focusedName()))
                row << focusedName();
        }
    for (int star = 1; star <= 10; ++star)
        QVERIFY2(row.contains("star" + QString::number(star)), qPrintable(row.join(' ')));
    QVERIFY2(row.contains("spoilerToggle") && row.contains("sendComment"), qPrintable(row.join(' ')));
    field->setProperty("text", QString());

    // Past three lines the field scrolls: the caret stays where it is seen,
    // also while Up and Down walk the lines.
    field->forceActiveFocus();
    // What of the field shows: all of it, or what the view around it shows.
    const auto seenRect = [field] {
        QRectF seen = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        for (QQuickItem *p = field->parentItem(); p; p = p->parentItem())
            if (p->inherits("QQuickFlickable"))
                return seen.intersected(p->mapRectToScene(QRectF(0, 0, p->width(), p->height())));
        return seen;
    };
    const auto caretSeen = [field, seenRect] {
        return seenRect().contains(field->mapRectToScene(field->property("cursorRectangle").toRectF()).center());
    };
    type(QStringLiteral("۱"));
    for (int line = 2; line <= 7; ++line) {
        key(Qt::Key_Return);
        type(QString::number(line));
    }
    QTRY_VERIFY(caretSeen());
    // The field stays short: clearly less of it shows than its seven lines
    // need (measured against itself, so any font will do).
    const qreal whole = field->implicitHeight();
    QVERIFY2(seenRect().height() < 0.75 * whole,
             qPrintable(QStringLiteral("%1 of %2").arg(seenRect().height()).arg(whole)));
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Up);
        QCOMPARE(focused(), field);
        QTRY_VERIFY2(caretSeen(), qPrintable(QString::number(i)));
    }
    field->setProperty("text", QString());
}

void TitleCommentsViewTest::bannersByKeys_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("reply") << false;
    QTest::newRow("edit") << true;
}

// With the reply or edit banner over the composer: every control reached by
// arrows, the banner's cancel among them, and Enter on it ends the mode.
void TitleCommentsViewTest::bannersByKeys()
{
    QFETCH(bool, editing);
    openComments();
    // A two-line text would hold the caret for a second Up; the graph presses each arrow once.
    m_view->find("composerField")->setProperty("text", QString());
    const auto find = [this, editing] {
        for (const CommentModel &c : provider()->comments())
            if (c.isMine == editing)
                return c.id;
        return qint64(0);
    };
    if (editing && !find()) {
        m_view->find("composerField")->forceActiveFocus();
        type(QStringLiteral("نظر من"));
        press(m_view->find("sendComment"));
        QTRY_VERIFY_WITH_TIMEOUT(find(), 5000);
    }
    const qint64 target = find();
    QVERIFY(target);
    QTRY_VERIFY(card(target));
    press(in(target, editing ? "editComment" : "replyComment"));
    QQuickItem *banner = m_view->find("composerBanner");
    QTRY_VERIFY(banner->isVisible());
    QCOMPARE(focusedName(), QStringLiteral("composerField"));

    const FocusGraph graph = exploreFocus(m_view->view, QStringLiteral("comments tab, %1 banner")
                                                            .arg(editing ? "edit" : "reply"));
    QVERIFY2(graph.clean(), qPrintable(graph.report()));

    // From the field up to the banner's cancel; Enter leaves the mode.
    QQuickItem *field = m_view->find("composerField");
    field->forceActiveFocus();
    QTest::keyClick(&m_view->view, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3 && focusedName() != "composerCancel"; ++i)
        key(Qt::Key_Up);
    QCOMPARE(focusedName(), QStringLiteral("composerCancel"));
    key(Qt::Key_Return);
    QTRY_VERIFY(!banner->isVisible());
    QCOMPARE(field->property("text").toString(), QString());
    // The focus does not go with the hidden button: it stays in the composer.
    QCOMPARE(focusedName(), QStringLiteral("composerField"));
}

void TitleCommentsViewTest::focusOutlivesTheControlsItChanged_data()
{
    QTest::addColumn<QString>("which"); // the comment: "top", "reply", "spoiler", "mine"
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("after"); // the control that has the focus after, in the same comment's card
    QTest::newRow("vote on a comment") << "top" << "dislikeComment" << "dislikeComment";
    QTest::newRow("vote on a reply") << "reply" << "likeComment" << "likeComment";
    QTest::newRow("spoiler revealed") << "spoiler" << "spoilerMask" << "replyComment";
    QTest::newRow("own comment deleted") << "mine" << "deleteComment" << "";
}

// Enter on a control whose press changes its comment, hides it or removes it:
// the focus stays on a control in sight, the same one of the same comment
// where it still is. A vote changes the card in place: the very button that
// was pressed keeps the focus, in the same card.
void TitleCommentsViewTest::focusOutlivesTheControlsItChanged()
{
    QFETCH(QString, which);
    QFETCH(QString, control);
    QFETCH(QString, after);
    openComments();
    m_view->find("composerField")->setProperty("text", QString());
    qint64 id = 0;
    for (const CommentModel &c : provider()->comments()) {
        if (which == "reply" && !c.replies.isEmpty() && !c.replies.first().isMine)
            id = c.replies.first().id;
        else if ((which == "top" && !c.isMine && !c.isSpoiler) || (which == "spoiler" && c.isSpoiler && !c.isMine)
                 || (which == "mine" && c.isMine))
            id = c.id;
        if (id)
            break;
    }
    if (which == "mine" && !id) {
        m_view->find("composerField")->forceActiveFocus();
        type(QStringLiteral("پاک می‌شود"));
        press(m_view->find("sendComment"));
        QTRY_VERIFY_WITH_TIMEOUT(!provider()->comments().isEmpty() && provider()->comments().first().isMine, 5000);
        id = provider()->comments().first().id;
    }
    QVERIFY2(id, qPrintable(which));
    QTRY_VERIFY(card(id) && in(id, qPrintable(control)));
    const QPointer<QQuickItem> cardBefore(card(id)), pressed(in(id, qPrintable(control)));
    // A vote always changes the user's own vote on the comment.
    const auto voteNow = [this, id] {
        const CommentModel *c = CommentTree::find(provider()->comments(), id);
        return c ? c->myVoteText() : QStringLiteral("gone");
    };
    const QString voteBefore = voteNow();
    press(pressed);
    if (which == "mine")
        QTRY_VERIFY_WITH_TIMEOUT(!card(id), 5000);
    else if (which != "spoiler")
        QTRY_VERIFY_WITH_TIMEOUT(m_rig->service.requests().size() > 0
                                     && requests("PUT", "/comments/" + QString::number(id) + "/vote") > 0, 5000);
    QTest::qWait(200);
    QQuickItem *now = focused();
    QVERIFY2(now && now->activeFocusOnTab() && FocusNavigator::inSight(now), qPrintable(focusedName()));
    if (!after.isEmpty())
        QCOMPARE(now, in(id, qPrintable(after)));
    if (after == control) {
        // The answer has come and changed the comment the card shows.
        QTRY_VERIFY_WITH_TIMEOUT(voteNow() != voteBefore, 5000);
        QTest::qWait(200);
        QCOMPARE(card(id), cardBefore.data());
        QVERIFY(pressed);
        QCOMPARE(focused(), pressed.data());
    }
    // And the arrows go on from there.
    key(Qt::Key_Up);
    QVERIFY(focused() != now && focused()->activeFocusOnTab());
}

// Enter on "more" loads the next page; the focus is in sight after each, and
// once the last page came (the button goes) it is on the first card it brought.
void TitleCommentsViewTest::morePagesByKeys()
{
    openComments();
    QTRY_VERIFY(!provider()->isLoadingComments());
    QVERIFY(provider()->hasMoreComments());
    QQuickItem *more = m_view->find("moreComments");
    more->forceActiveFocus();
    for (int page = 0; page < 5 && provider()->hasMoreComments(); ++page) {
        const qsizetype before = provider()->comments().size();
        QCOMPARE(focused(), more);
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!provider()->isLoadingMoreComments() && provider()->comments().size() > before, 5000);
        QTest::qWait(100);
        QQuickItem *now = focused();
        QVERIFY2(now && now->activeFocusOnTab() && FocusNavigator::inSight(now), qPrintable(focusedName()));
        if (!provider()->hasMoreComments()) {
            QQuickItem *first = card(provider()->comments().at(before).id);
            QVERIFY(first && findUnder(first, "replyComment"));
            QCOMPARE(now, findUnder(first, "replyComment"));
        }
    }
    QVERIFY(!provider()->hasMoreComments());
}

QTEST_MAIN(TitleCommentsViewTest)
#include "tst_title_comments_view.moc"
