// The home feed's carousels, continue-watching page and topic page against
// the test service: the hero's auto-advance and its pauses (pointer, page out
// of view, performance mode) without ever moving the keyboard focus; the
// banner slider's actions and its link dialog (only http(s) leaves the app);
// the progress cards by mouse and keyboard (their close button too); a topic
// page paging to its view-all button; every control of the continue-watching
// and topic pages reached by the arrows alone.
#include "main/static_qml_modules.h"
#include "catalogue_sample.h"
#include "core/input/focus_navigator.h"
#include "content_endpoints.h"
#include "feed_endpoints.h"
#include "listing_support.h"
#include "features/auth/auth_provider.h"
#include "features/home/browse_views.h"
#include "features/home/hero_item_model.h"
#include "features/home/topic_provider.h"
#include "features/shell/shell_page_scope.h"
#include "features/home/home_provider.h"
#include "features/home/image_slide_item.h"
#include "features/player/video_player_screen.h"
#include "features/shell/shell_provider.h"
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "playback_events.h"
#include "repositories/content_repository.h"
#include "services/global_data_service.h"
#include "services/root_navigator.h"
#include "utils/app_fonts.h"
#include "utils/external_url.h"
#include "utils/frame_pacer.h"
#include "utils/toast_utils.h"

#include "sample_media.h"
#include "scripted_answers.h"
#include "kept_rows.h"
#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QJSEngine>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QUrlQuery>

using namespace lv;
using namespace lv::test;
using testservice::Call;
using testservice::Reply;

namespace {


// The page scope stands in for the shell page: tests turn its visibility.
// The root stack records what the player page would be opened with.
QByteArray scene(const QByteArray &page)
{
    return R"(
import QtQuick
import Lumivor
import Lumivor.Browse
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Item {
        id: rootStack
        objectName: "rootStack"
        property var pushedProperties: null
        property int pushes: 0
        function lvReplaceAll(url, fadeMs, properties) { return rootStack }
        function lvPush(url, properties) { pushedProperties = properties; pushes += 1; return rootStack }
        function lvPop() { return rootStack }
        Component.onCompleted: RootNavigator.attach(rootStack)
        Component.onDestruction: RootNavigator.detach(rootStack)
    }
    ShellPageScope {
        objectName: "scope"
        anchors.fill: parent
        pageId: 0
        pageVisible: true
        )" + page + R"(

    }
}
)";
}

int requestsTo(const testservice::TestService &service, const QString &tail, int page = 0,
               const QByteArray &method = "GET")
{
    int n = 0;
    for (const auto &r : service.requests())
        if (r.path.endsWith(tail) && r.method == method
            && (page == 0 || QUrlQuery(QString::fromLatin1(r.rawQuery)).queryItemValue("page") == QString::number(page)))
            ++n;
    return n;
}

// The catalogue's first film, and its first series with a second episode in
// its first season.
std::pair<const testservice::CatalogueTitle *, const testservice::CatalogueTitle *> filmAndSeries()
{
    const testservice::CatalogueTitle *film = nullptr;
    const testservice::CatalogueTitle *series = nullptr;
    for (const testservice::CatalogueTitle &t : testservice::catalogue::titles()) {
        if (!t.series && !film)
            film = &t;
        if (t.series && !series && t.episode(1, 2))
            series = &t;
    }
    return {film, series};
}

} // namespace

class CarouselViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void heroAdvancesByItselfWithoutTakingTheFocus();
    void heroPausesOnHoverOffItsPageAndOffTheWindow();
    void carouselsRestWhileScrolledAway();
    void heroInPerformanceModeStaysStill();
    void heroByKeyboardAndArrows();
    void sliderBannersRunTheirActions();
    void onlyWebLinksLeaveTheApp_data();
    void onlyWebLinksLeaveTheApp();
    void continueCardsByMouse();
    void continueCardsByKeyboard();
    void continueCardMenuFollowsItsTitle();
    void continueCardsCloseButtonByKeys_data();
    void continueCardsCloseButtonByKeys();
    void continuePageStates();
    void continueFailedLaterPageIsAskedForOnce_data();
    void continueFailedLaterPageIsAskedForOnce();
    void continueEmptiedAfterAFailedLaterPageIsEmpty();
    void topicPageReachesViewAll();
    void topicFeedGoesWithItsPageScope();
    void everyControlReachableByKeys_data();
    void everyControlReachableByKeys();

private:
    void show(const QByteArray &page, QSize size = {1280, 800})
    {
        m_view = std::make_unique<TestView>(scene(page), size);
        QVERIFY(m_view->ready());
        FocusNavigator::instance().attach(&m_view->view);
    }
    QQuickItem *find(const char *name) const { return m_view->find(name); }
    // Also in the window's overlay (dialogs, menus).
    QQuickItem *findAnywhere(const char *name) const
    {
        return findUnder(m_view->view.contentItem(), QString::fromUtf8(name));
    }
    QQuickItem *focused() const { return m_view->view.activeFocusItem(); }
    void key(Qt::Key k) { QTest::keyClick(&m_view->view, k); }
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&m_view->view, button, {}, centre.toPoint());
    }
    void pointerAway() { QTest::mouseMove(&m_view->view, QPoint(2, 795)); }
    QObject *carousel(const char *slider, const char *name) const
    {
        QQuickItem *item = find(slider);
        return item ? item->findChild<QObject *>(QString::fromLatin1(name)) : nullptr;
    }
    int indexOf(QObject *c) const { return c->property("currentIndex").toInt(); }
    void tick(QObject *c) { QVERIFY(QMetaObject::invokeMethod(c, "tick")); }
    void signIn(qint64 user = kUser);
    void saveProgress(qint64 id, qint64 position, qint64 duration, std::optional<qint64> season = std::nullopt,
                      std::optional<qint64> episode = std::nullopt);
    // The user's history `perPage` to a page; with `failLater` every page after the first fails.
    void routeHistory(qint64 perPage, bool failLater);

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<SampleMedia> m_media;
    std::unique_ptr<TestView> m_view;
    QStringList m_opened;
};

void CarouselViewsTest::initTestCase()
{
    registerAppFonts();
    m_media = std::make_unique<SampleMedia>();
    m_rig = std::make_unique<AppRig>();
    ToastUtils::instance().reset();
}

void CarouselViewsTest::init()
{
    ShellProvider::instance().resetToInitialState();
    HomeProvider::instance().reset();
    GlobalDataService::instance().reset();
    testservice::setHomeRowsPerPage(20);
    m_rig->service.clearLog();
    m_opened.clear();
    ExternalUrl::setOpener([this](const QUrl &url) { m_opened << url.toString(); });
}

void CarouselViewsTest::cleanup()
{
    FocusNavigator::instance().detach();
    m_view.reset();
    routeHistory(20, false);
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
    testservice::setHomeRowsPerPage(0);
}

void CarouselViewsTest::cleanupTestCase()
{
    HomeProvider::instance().reset();
    ExternalUrl::setOpener({});
}

void CarouselViewsTest::signIn(qint64 user)
{
    const auto issued = m_rig->service.issueTokens(user);
    QString error;
    const auto pair = lv::TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                                          {"refresh_token", issued.refreshToken},
                                                          {"expires_at", issued.expiresAt},
                                                          {"refresh_expires_at", issued.refreshExpiresAt}},
                                              &error);
    QVERIFY2(pair, qPrintable(error));
    await(Lv::services().session().start(*pair, user));
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
}

void CarouselViewsTest::saveProgress(qint64 id, qint64 position, qint64 duration, std::optional<qint64> season,
                                     std::optional<qint64> episode)
{
    const auto saved = await(Lv::read(contentRepositoryProvider)->saveProgress(id, position, duration, season, episode));
    QVERIFY(saved.success());
}

void CarouselViewsTest::routeHistory(qint64 perPage, bool failLater)
{
    m_rig->service.route("GET", QStringLiteral("/me/history"), [this, perPage, failLater](const Call &call) {
        testservice::PageArgs args = testservice::pageArgsOf(call, 20).value_or(testservice::PageArgs{});
        args.perPage = perPage;
        if (failLater && args.page > 1)
            return Reply::failure(503, QStringLiteral("busy"), QStringLiteral("سرویس شلوغ است"), QStringLiteral("retry"));
        return testservice::pageReply(testservice::inProgressItems(testservice::contentState(m_rig->service), call.userId),
                                      args);
    }, testservice::Access::SignedIn);
}

// ---- hero

void CarouselViewsTest::heroAdvancesByItselfWithoutTakingTheFocus()
{
    show("HomeScreen { anchors.fill: parent }");
    QTRY_VERIFY_WITH_TIMEOUT(find("heroSlider") && find("heroSlider")->property("count").toInt() == 5, 5000);
    QQuickItem *hero = find("heroSlider");
    QCOMPARE(hero->height(), 550.0);
    QObject *c = carousel("heroSlider", "heroCarousel");
    QVERIFY(c);
    QVERIFY(c->property("autoPlaying").toBool());
    QCOMPARE(c->property("intervalMs").toInt(), 8000);
    pointerAway();

    // The keyboard starts in the first row of cards, not on the hero.
    QTRY_VERIFY(find("row_top-rated") && find("row_top-rated")->findChild<QQuickItem *>("rowList"));
    QVERIFY(FocusNavigator::instance().focusFirstIn(find("homeScreen")));
    QQuickItem *card = focused();
    QVERIFY(card && card->objectName().startsWith("movieCard"));
    QVERIFY(find("row_top-rated")->isAncestorOf(card));

    // The panel shows the slide in view.
    const auto shownTitle = [&] {
        for (const char *name : {"heroInfoA", "heroInfoB"}) {
            QQuickItem *p = findUnder(hero, name);
            if (p->opacity() > 0.99)
                return p->property("item").value<HeroItemModel>().title;
        }
        return QString();
    };
    const QString first = shownTitle();
    QVERIFY(!first.isEmpty());
    // While the change moves by itself it is ambient motion, and the row
    // below is held as one picture; both end with the change.
    const auto rowHeld = [this] { return QQmlProperty::read(find("row_top-rated"), "layer.enabled").toBool(); };
    QVERIFY(!FrameRate::instance().ambient());
    QVERIFY(!rowHeld());
    tick(c);
    QTRY_VERIFY(FrameRate::instance().ambient());
    QVERIFY(rowHeld());
    QTRY_COMPARE(indexOf(c), 1);
    QCOMPARE(focused(), card);
    QTRY_VERIFY(!FrameRate::instance().ambient());
    QTRY_VERIFY(!rowHeld());
    QTRY_VERIFY(shownTitle() != first && !shownTitle().isEmpty());
    // On to the last slide, then straight back to the first.
    for (int expected : {2, 3, 4, 0}) {
        tick(c);
        QTRY_COMPARE(indexOf(c), expected);
    }
    QTRY_COMPARE(shownTitle(), first);
    QCOMPARE(focused(), card);
}

void CarouselViewsTest::heroPausesOnHoverOffItsPageAndOffTheWindow()
{
    show("HomeScreen { anchors.fill: parent }");
    QTRY_VERIFY_WITH_TIMEOUT(find("heroSlider") && find("heroSlider")->property("count").toInt() == 5, 5000);
    QQuickItem *hero = find("heroSlider");
    QObject *c = carousel("heroSlider", "heroCarousel");

    // The pointer resting on the slider: ticks do nothing; the timer keeps running.
    const QPointF centre = hero->mapToScene(QPointF(hero->width() / 2, hero->height() / 2));
    QTest::mouseMove(&m_view->view, centre.toPoint());
    QTRY_VERIFY(c->property("hovered").toBool());
    tick(c);
    QTest::qWait(800);
    QCOMPARE(indexOf(c), 0);
    QVERIFY(c->property("autoPlaying").toBool());
    pointerAway();
    QTRY_VERIFY(!c->property("hovered").toBool());
    tick(c);
    QTRY_COMPARE(indexOf(c), 1);

    // Another page covers it: nothing moves until it is in view again.
    find("scope")->setProperty("pageVisible", false);
    tick(c);
    QTest::qWait(800);
    QCOMPARE(indexOf(c), 1);
    find("scope")->setProperty("pageVisible", true);
    tick(c);
    QTRY_COMPARE(indexOf(c), 2);

    // Another window active, then this one minimised: nothing moves until
    // the user is back on it.
    QWindow other;
    other.resize(200, 200);
    other.show();
    other.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    tick(c);
    QTest::qWait(800);
    QCOMPARE(indexOf(c), 2);
    other.close();
    const auto backOnIt = [this] {
        m_view->view.requestActivate();
        return QTest::qWaitForWindowActive(&m_view->view);
    };
    QVERIFY(backOnIt());
    tick(c);
    QTRY_COMPARE(indexOf(c), 3);
    m_view->view.showMinimized();
    QTRY_COMPARE(m_view->view.visibility(), QWindow::Minimized);
    tick(c);
    QTest::qWait(800);
    QCOMPARE(indexOf(c), 3);
    m_view->view.showNormal();
    QVERIFY(backOnIt());
    tick(c);
    QTRY_COMPARE(indexOf(c), 4);
}

// Rows kept beyond the view are still drawn into the window: a carousel
// there moves on only once some of it is in sight.
void CarouselViewsTest::carouselsRestWhileScrolledAway()
{
    show("HomeScreen { anchors.fill: parent }");
    QTRY_VERIFY_WITH_TIMEOUT(find("heroSlider") && find("heroSlider")->property("count").toInt() == 5, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(find("row_banners"), 5000);
    pointerAway();
    QQuickItem *rows = find("feedRows");
    QQuickItem *banners = find("row_banners");
    QObject *hero = carousel("heroSlider", "heroCarousel");
    QObject *slider = carousel("imageSlider", "sliderCarousel");
    const auto bottom = [rows] { return rows->property("contentY").toReal() + rows->height(); };
    QVERIFY(banners->y() > bottom()); // built below the view
    tick(slider);
    tick(hero);
    QTRY_COMPARE(indexOf(hero), 1);
    QCOMPARE(indexOf(slider), 0);

    // A strip of the banners in sight is enough; the hero scrolled away rests.
    rows->setProperty("contentY", banners->y() + 10 - rows->height());
    QVERIFY(banners->y() < bottom());
    tick(slider);
    QTRY_COMPARE(indexOf(slider), 1);
    QQuickItem *heroRow = find("row_hero");
    rows->setProperty("contentY", heroRow->y() + heroRow->height() + 1);
    tick(hero);
    QTest::qWait(800);
    QCOMPARE(indexOf(hero), 1);
    rows->setProperty("contentY", 0);
    tick(hero);
    QTRY_COMPARE(indexOf(hero), 2);
}

void CarouselViewsTest::heroInPerformanceModeStaysStill()
{
    GlobalDataService::instance().togglePerformanceMode(true);
    show("HomeScreen { anchors.fill: parent }");
    QTRY_VERIFY_WITH_TIMEOUT(find("heroSlider") && find("heroSlider")->property("count").toInt() == 5, 5000);
    QObject *c = carousel("heroSlider", "heroCarousel");
    QVERIFY(!c->property("autoPlaying").toBool());
    QObject *slider = carousel("imageSlider", "sliderCarousel");
    QTRY_VERIFY(carousel("imageSlider", "sliderCarousel"));
    slider = carousel("imageSlider", "sliderCarousel");
    QVERIFY(!slider->property("autoPlaying").toBool());
    // Turning it off later changes nothing until an arrow is pressed.
    GlobalDataService::instance().togglePerformanceMode(false);
    QVERIFY(!c->property("autoPlaying").toBool());
    pointerAway();
    click(findUnder(find("heroSlider"), "heroNext"));
    QTRY_COMPARE(indexOf(c), 1);
    QVERIFY(c->property("autoPlaying").toBool());
}

void CarouselViewsTest::heroByKeyboardAndArrows()
{
    show("HomeScreen { anchors.fill: parent }");
    QTRY_VERIFY_WITH_TIMEOUT(find("heroSlider") && find("heroSlider")->property("count").toInt() == 5, 5000);
    QQuickItem *hero = find("heroSlider");
    QObject *c = carousel("heroSlider", "heroCarousel");
    pointerAway();

    // Up from the first row of cards reaches the hero, past the row's see-all link.
    QTRY_VERIFY(find("row_top-rated") && find("row_top-rated")->findChild<QQuickItem *>("rowList"));
    QVERIFY(FocusNavigator::instance().focusFirstIn(find("homeScreen")));
    key(Qt::Key_Up);
    QTRY_VERIFY(find("seeAll")->hasActiveFocus());
    key(Qt::Key_Up);
    QTRY_VERIFY(hero->hasActiveFocus());

    QQuickItem *previous = findUnder(hero, "heroPrevious");
    QQuickItem *next = findUnder(hero, "heroNext");
    QVERIFY(previous->property("disabled").toBool());
    QVERIFY(!next->property("disabled").toBool());
    // Right to left: Left moves on, Right goes back. A step the user asked
    // for is no ambient motion.
    QSignalSpy ambient(&FrameRate::instance(), &FrameRate::ambientChanged);
    key(Qt::Key_Left);
    QTRY_COMPARE(indexOf(c), 1);
    QCOMPARE(ambient.count(), 0);
    key(Qt::Key_Right);
    QTRY_COMPARE(indexOf(c), 0);
    QVERIFY(hero->hasActiveFocus());
    for (int i = 1; i <= 5; ++i) {
        click(next);
        QTRY_COMPARE(indexOf(c), std::min(i, 4));
    }
    QVERIFY(next->property("disabled").toBool());
    QTRY_VERIFY(std::abs(next->opacity() - 0.2) < 0.01);
    // Marks: one per slide, the current one long.
    QQuickItem *marks = findUnder(hero, "carouselMarks");
    QCOMPARE(marks->property("count").toInt(), 5);
    QCOMPARE(marks->property("current").toInt(), 4);

    // Enter opens the title in view.
    const HeroItemModel shown = hero->property("currentItem").value<HeroItemModel>();
    hero->forceActiveFocus();
    key(Qt::Key_Return);
    QCOMPARE(ShellProvider::instance().currentRoute(), AppRoute::ContentDetail);
    QCOMPARE(ShellProvider::instance().history().last().contentId, std::optional<qint64>(shown.id));
}

// ---- image slider

void CarouselViewsTest::sliderBannersRunTheirActions()
{
    show("HomeScreen { anchors.fill: parent }", {1280, 1400});
    QQuickItem *rows = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((rows = find("feedRows")) != nullptr, 5000);
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        if (QQuickItem *s = find("row_banners"))
            rows->setProperty("contentY", s->y() - 20);
        else
            rows->setProperty("contentY", rows->property("contentY").toReal() + 300);
        return find("imageSlider") != nullptr && find("banner0") != nullptr;
    }(), 8000);
    QQuickItem *slider = find("imageSlider");
    QObject *c = carousel("imageSlider", "sliderCarousel");
    QCOMPARE(c->property("pageCount").toInt(), 3); // 5 banners, two to a page
    QCOMPARE(c->property("intervalMs").toInt(), 7000);
    QVERIFY(findUnder(slider, "sliderPrevious")->isVisible());
    QCOMPARE(findUnder(slider, "carouselMarks")->property("count").toInt(), 3);
    // A banner without a title has no label.
    QTRY_VERIFY(find("banner4"));
    QVERIFY(!findUnder(find("banner4"), "bannerLabel")->isVisible());
    QVERIFY(findUnder(find("banner0"), "bannerLabel")->isVisible());
    // The label sits 12 px from the banner's right and bottom edges, also in
    // the mirrored layout.
    {
        QQuickItem *banner = find("banner0");
        QQuickItem *label = findUnder(banner, "bannerLabel");
        const QRectF at = label->mapRectToItem(banner, QRectF(0, 0, label->width(), label->height()));
        QCOMPARE(banner->width() - at.right(), 12.0);
        QCOMPARE(banner->height() - at.bottom(), 12.0);
        QVERIFY(at.left() > banner->width() / 2);
    }
    pointerAway();

    // On to the page with the web link (banners 2 and 3): the dialog asks first.
    tick(c);
    QTRY_COMPARE(indexOf(c), 1);
    QTest::qWait(100);
    click(find("banner3"));
    QQuickItem *cancel = nullptr;
    QTRY_VERIFY((cancel = findAnywhere("externalLinkCancel")) && cancel->isVisible());
    QVERIFY(findAnywhere("externalLinkMessage")->property("text").toString().contains(QChar(0x200C)));
    click(cancel);
    QTRY_VERIFY(!findAnywhere("externalLinkCancel") || !findAnywhere("externalLinkCancel")->isVisible());
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(ShellProvider::instance().currentRoute(), AppRoute::Home);
    click(find("banner3"));
    QQuickItem *confirm = nullptr;
    QTRY_VERIFY((confirm = findAnywhere("externalLinkConfirm")) && confirm->isVisible());
    click(confirm);
    QTRY_COMPARE(m_opened, QStringList{QStringLiteral("https://lv.test/plans")});
    QTRY_VERIFY(!findAnywhere("externalLinkConfirm") || !findAnywhere("externalLinkConfirm")->isVisible());
    // The archive banner opens the search with its filters.
    click(find("banner2"));
    QTRY_COMPARE(ShellProvider::instance().currentRoute(), AppRoute::Search);
    QCOMPARE(ShellProvider::instance().searchFilters()->value("free_only"), QVariant(true));
    ShellProvider::instance().resetToInitialState();

    // The last page, then back to the first; its content banner opens the title as "movies".
    pointerAway();
    QTRY_VERIFY(!c->property("hovered").toBool());
    tick(c);
    QTRY_COMPARE(indexOf(c), 2);
    tick(c);
    QTRY_COMPARE(indexOf(c), 0);
    QTest::qWait(100);
    click(find("banner0"));
    QCOMPARE(ShellProvider::instance().currentRoute(), AppRoute::ContentDetail);
    QCOMPARE(ShellProvider::instance().history().last().contentType, std::optional<QString>("movies"));
    ShellProvider::instance().resetToInitialState();

    // By keyboard: the highlight moves across banners and pages; Enter runs it.
    slider->forceActiveFocus();
    key(Qt::Key_Left);
    key(Qt::Key_Left); // banner 2, on the second page
    QTRY_COMPARE(indexOf(c), 1);
    QVERIFY(slider->hasActiveFocus());
    key(Qt::Key_Right); // banner 1, the topic one, back on the first page
    QTRY_COMPARE(indexOf(c), 0);
    key(Qt::Key_Return);
    QTRY_COMPARE(ShellProvider::instance().currentRoute(), AppRoute::Topic);
}

void CarouselViewsTest::onlyWebLinksLeaveTheApp_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("asked");

    QTest::newRow("https") << "https://lv.test/a" << true;
    QTest::newRow("http") << "http://lv.test/a" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("custom scheme") << "lvapp://open" << false;
    QTest::newRow("empty") << "" << false;
}

void CarouselViewsTest::onlyWebLinksLeaveTheApp()
{
    QFETCH(QString, url);
    QFETCH(bool, asked);

    ImageSlideItem item;
    item.slide.action.type = ActionType::url;
    item.slide.action.url = url;
    QJSEngine engine;
    engine.globalObject().setProperty("asked", engine.newArray());
    const QJSValue confirm = engine.evaluate(QStringLiteral("(function (u) { asked.push(u) })"));
    BrowseViews::openSlide(QVariant::fromValue(item), confirm);
    QCOMPARE(engine.globalObject().property("asked").property("length").toInt(), asked ? 1 : 0);
    // The dialog decides; nothing reaches the browser by itself.
    QVERIFY(m_opened.isEmpty());
}

// ---- continue watching

void CarouselViewsTest::continueCardsByMouse()
{
    signIn();
    const auto [film, series] = filmAndSeries();
    QVERIFY(film && series);
    saveProgress(film->id, 119, 1000);
    saveProgress(series->id, 600, 1200, 1, 2);

    show("ContinueWatchingScreenDesktop { anchors.fill: parent }");
    const QByteArray seriesCard = "continueCard" + QByteArray::number(series->id);
    const QByteArray filmCard = "continueCard" + QByteArray::number(film->id);
    QTRY_VERIFY_WITH_TIMEOUT(find(seriesCard) && find(filmCard), 5000);
    QCOMPARE(requestsTo(m_rig->service, "/me/history", 1), 1);
    QVERIFY(find("continueHeading")->isVisible());
    QCOMPARE(findUnder(find(filmCard), "watchedMinutes")->property("text").toString(), QStringLiteral("1 دقیقه دیده شده"));
    QVERIFY(!findUnder(find(filmCard), "episodeChip")->isVisible());
    QCOMPARE(findUnder(find(seriesCard), "episodeChip")->property("visible").toBool(), true);

    // A click plays from the resume point.
    QQuickItem *stack = find("rootStack");
    click(find(seriesCard));
    QTRY_COMPARE(stack->property("pushes").toInt(), 1);
    PlaybackRequest request;
    request.contentId = series->id;
    request.title = series->title;
    request.season = 1;
    request.episode = 2;
    QCOMPARE(stack->property("pushedProperties").toMap(), VideoPlayerScreenDesktop::pageProperties(request, {}));

    // A film's menu has one entry, a series' two; the title page entry opens it.
    click(find(filmCard), Qt::RightButton);
    QTRY_VERIFY(findAnywhere("menuContentPage") && findAnywhere("menuContentPage")->isVisible());
    QVERIFY(!findAnywhere("menuEpisodes") || !findAnywhere("menuEpisodes")->isVisible());
    click(findAnywhere("menuContentPage"));
    QTRY_COMPARE(ShellProvider::instance().currentRoute(), AppRoute::ContentDetail);
    QCOMPARE(ShellProvider::instance().history().last().contentId, std::optional<qint64>(film->id));
    QCOMPARE(ShellProvider::instance().history().last().contentType, std::optional<QString>("movie"));
    ShellProvider::instance().resetToInitialState();
    QTRY_VERIFY(!findAnywhere("menuContentPage") || !findAnywhere("menuContentPage")->isVisible());

    click(find(seriesCard), Qt::RightButton);
    QQuickItem *episodes = nullptr;
    QTRY_VERIFY((episodes = findAnywhere("menuEpisodes")) && episodes->isVisible());
    click(episodes);
    QTRY_COMPARE_WITH_TIMEOUT(ShellProvider::instance().currentRoute(), AppRoute::SeriesEpisodes, 5000);
    QCOMPARE(ShellProvider::instance().history().last().currentSeriesId, series->id);
    ShellProvider::instance().resetToInitialState();

    // The close button removes the title at the service, and from the grid.
    QQuickItem *remove = findUnder(find(filmCard), "continueRemove");
    click(remove);
    QTRY_VERIFY(!find(filmCard));
    QCOMPARE(requestsTo(m_rig->service, QStringLiteral("/content/%1/progress").arg(film->id), 0, "DELETE"), 1);
    QVERIFY(find(seriesCard));

    // A closed player page reloads page 1.
    PlaybackEvents::notifyClosed(424242);
    QTRY_COMPARE(requestsTo(m_rig->service, "/me/history", 1), 2);
}

void CarouselViewsTest::continueCardsByKeyboard()
{
    signIn();
    const testservice::CatalogueTitle *series = nullptr;
    for (const testservice::CatalogueTitle &t : testservice::catalogue::titles())
        if (t.series && !series && t.episode(1, 2))
            series = &t;
    saveProgress(series->id, 600, 1200, 1, 2);
    show("ContinueWatchingScreenDesktop { anchors.fill: parent }");
    const QByteArray seriesCard = "continueCard" + QByteArray::number(series->id);
    QTRY_VERIFY_WITH_TIMEOUT(find(seriesCard), 5000);
    QQuickItem *card = find(seriesCard);
    QVERIFY(FocusNavigator::instance().focusFirstIn(find("continueWatchingScreen")));
    QTRY_VERIFY(card->hasActiveFocus());

    // Enter plays.
    key(Qt::Key_Return);
    QTRY_COMPARE(find("rootStack")->property("pushes").toInt(), 1);
    // The context-menu key opens the menu; its entries answer the arrows and Enter.
    key(Qt::Key_Menu);
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = findAnywhere("menuEpisodes")) && entry->isVisible());
    key(Qt::Key_Escape);
    QTRY_VERIFY(!findAnywhere("menuEpisodes") || !findAnywhere("menuEpisodes")->isVisible());
    QCOMPARE(ShellProvider::instance().currentRoute(), AppRoute::Home);
    card->forceActiveFocus();

    // Holding Select opens it too, and does not play.
    QTest::keyPress(&m_view->view, Qt::Key_Select);
    QTRY_VERIFY_WITH_TIMEOUT((entry = findAnywhere("menuEpisodes")) && entry->isVisible(), 2000);
    QTest::keyRelease(&m_view->view, Qt::Key_Select);
    QCOMPARE(find("rootStack")->property("pushes").toInt(), 1);
    // The arrows reach the menu once it holds the focus (it opens with a transition).
    QQuickItem *menuItem = entry;
    while (menuItem->parentItem() && !menuItem->parentItem()->inherits("QQuickOverlay"))
        menuItem = menuItem->parentItem();
    QTRY_VERIFY([&] {
        for (QQuickItem *i = m_view->view.activeFocusItem(); i; i = i->parentItem())
            if (i == menuItem)
                return true;
        return false;
    }());
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(ShellProvider::instance().currentRoute(), AppRoute::SeriesEpisodes, 5000);
    ShellProvider::instance().resetToInitialState();

    // A short Select plays.
    card->forceActiveFocus();
    key(Qt::Key_Select);
    QTRY_COMPARE(find("rootStack")->property("pushes").toInt(), 2);
}

// The page's rows change in place: when a film and a series swap places,
// each card's menu follows the title it now shows, and a film never asks for
// episodes.
void CarouselViewsTest::continueCardMenuFollowsItsTitle()
{
    signIn();
    const auto [film, series] = filmAndSeries();
    QVERIFY(film && series);
    saveProgress(film->id, 300, 1000);
    saveProgress(series->id, 600, 1200, 1, 2); // the series first, then the film
    show("ContinueWatchingScreenDesktop { anchors.fill: parent }");
    const QByteArray filmCard = "continueCard" + QByteArray::number(film->id);
    const QByteArray seriesCard = "continueCard" + QByteArray::number(series->id);
    QTRY_VERIFY_WITH_TIMEOUT(find(seriesCard) && find(filmCard), 5000);
    QQuickItem *first = find(seriesCard);

    // The film watched again comes first: the first card now shows the film.
    saveProgress(film->id, 320, 1000);
    PlaybackEvents::notifyClosed(film->id);
    QTRY_COMPARE(find(filmCard), first);
    QVERIFY(find(seriesCard) && find(seriesCard) != first);

    // The entry of a card's own menu, open at the card.
    const auto openMenu = [&](const QByteArray &card) -> QObject * {
        QObject *menu = find(card)->findChild<QObject *>(QStringLiteral("continueMenu"));
        click(find(card), Qt::RightButton);
        return menu && QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }) ? menu : nullptr;
    };
    const auto entry = [](QObject *menu, const char *name) {
        return findUnder(menu->property("contentItem").value<QQuickItem *>(), QString::fromLatin1(name));
    };
    const auto closeMenu = [&](QObject *menu) {
        key(Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
    };

    QObject *menu = openMenu(filmCard);
    QVERIFY(menu);
    QVERIFY(entry(menu, "menuContentPage")->isVisible());
    QCOMPARE(menu->property("count").toInt(), 1);
    QVERIFY(!entry(menu, "menuEpisodes") || !entry(menu, "menuEpisodes")->isVisible());
    const qreal oneEntry = menu->property("height").toReal();
    closeMenu(menu);
    menu = openMenu(seriesCard);
    QVERIFY(menu);
    QCOMPARE(menu->property("count").toInt(), 2);
    QVERIFY(entry(menu, "menuEpisodes") && entry(menu, "menuEpisodes")->isVisible());
    QVERIFY(menu->property("height").toReal() > oneEntry);
    closeMenu(menu);

    // Chosen anyway (a menu built before the change), the film asks for nothing.
    QVERIFY(QMetaObject::invokeMethod(find(filmCard), "chooseMenu", Q_ARG(QVariant, QStringLiteral("episodes"))));
    QTest::qWait(300);
    QCOMPARE(requestsTo(m_rig->service, QStringLiteral("/content/%1/episodes").arg(film->id)), 0);
    QCOMPARE(ShellProvider::instance().currentRoute(), AppRoute::Home);
    QVERIFY(!find(filmCard)->property("isLoading").toBool());
    // The series' entry opens its episodes.
    menu = openMenu(seriesCard);
    QVERIFY(menu);
    click(entry(menu, "menuEpisodes"));
    QTRY_COMPARE_WITH_TIMEOUT(ShellProvider::instance().currentRoute(), AppRoute::SeriesEpisodes, 5000);
    QCOMPARE(ShellProvider::instance().history().last().currentSeriesId, series->id);
}

// A pad has no pointer: Up from a card reaches its close button, Down goes
// back, Select there removes the title. On the home row Up goes on to the
// row's heading link.
void CarouselViewsTest::continueCardsCloseButtonByKeys_data()
{
    QTest::addColumn<bool>("home");
    QTest::newRow("home row") << true;
    QTest::newRow("continue-watching page") << false;
}

void CarouselViewsTest::continueCardsCloseButtonByKeys()
{
    QFETCH(bool, home);
    signIn();
    // Two films in progress (the home row has standing entries besides).
    QList<const testservice::CatalogueTitle *> films;
    for (const testservice::CatalogueTitle &t : testservice::catalogue::titles())
        if (!t.series && films.size() < 2)
            films << &t;
    QCOMPARE(films.size(), 2);
    saveProgress(films.at(1)->id, 600, 1000);
    const testservice::CatalogueTitle &film = *films.at(0);
    saveProgress(film.id, 300, 1000);
    const QByteArray filmCard = "continueCard" + QByteArray::number(film.id);
    if (home) {
        show("HomeScreen { anchors.fill: parent }");
        QTRY_VERIFY_WITH_TIMEOUT(find(filmCard) && find("row_top-rated"), 5000);
        QTRY_VERIFY(find("homeScreen")->property("initialFocus").value<QQuickItem *>());
        QVERIFY(FocusNavigator::instance().focusFirstIn(find("homeScreen")));
        QTRY_VERIFY(find("row_top-rated")->isAncestorOf(focused()));
        key(Qt::Key_Down);
    } else {
        show("ContinueWatchingScreenDesktop { anchors.fill: parent }");
        QTRY_VERIFY_WITH_TIMEOUT(find(filmCard), 5000);
        QVERIFY(FocusNavigator::instance().focusFirstIn(find("continueWatchingScreen")));
    }
    QTRY_VERIFY(focused() && focused()->objectName().startsWith("continueCard"));
    // Along the cards to the film's.
    for (int i = 0; i < 4 && focused() != find(filmCard); ++i)
        key(Qt::Key_Left);
    QQuickItem *card = find(filmCard);
    QTRY_COMPARE(focused(), card);

    QQuickItem *close = findUnder(card, "continueRemove");
    key(Qt::Key_Up);
    QTRY_COMPARE(focused(), close);
    key(Qt::Key_Down);
    QTRY_COMPARE(focused(), card);
    if (home) {
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        QTRY_COMPARE(focused(), find("continueSeeAll"));
        key(Qt::Key_Down);
        QTRY_COMPARE(focused(), card);
    }
    key(Qt::Key_Up);
    QTRY_COMPARE(focused(), close);
    key(Qt::Key_Select);
    QTRY_VERIFY(!find(filmCard));
    QCOMPARE(requestsTo(m_rig->service, QStringLiteral("/content/%1/progress").arg(film.id), 0, "DELETE"), 1);
    QCOMPARE(find("rootStack")->property("pushes").toInt(), 0); // the card did not play
    // The focus goes on to a card that is left, not to nothing.
    QTRY_VERIFY2(focused() && focused()->objectName().startsWith("continueCard"), qPrintable(focusgraph::describe(focused())));
}

void CarouselViewsTest::continuePageStates()
{
    // Signed out: the service refuses; with nothing listed the error view shows with retry.
    show("ContinueWatchingScreenDesktop { anchors.fill: parent }");
    QTRY_VERIFY_WITH_TIMEOUT(find("continueError") && find("continueError")->isVisible(), 5000);
    m_view.reset();

    // Signed in without history: the empty state.
    signIn(kUser + 1);
    show("ContinueWatchingScreenDesktop { anchors.fill: parent }");
    QTRY_VERIFY_WITH_TIMEOUT(find("continueEmpty") && find("continueEmpty")->isVisible(), 5000);
    const int loads = requestsTo(m_rig->service, "/me/history", 1);

    // Leaving the tab and coming back loads page 1 again; staying does not.
    QTest::qWait(200);
    QCOMPARE(requestsTo(m_rig->service, "/me/history", 1), loads);
    find("scope")->setProperty("pageVisible", false);
    QTest::qWait(100);
    find("scope")->setProperty("pageVisible", true);
    QTRY_COMPARE(requestsTo(m_rig->service, "/me/history", 1), loads + 1);
}

// A failed later page is asked for once: not again while the view stays
// unfilled or at its end, only at the next scroll or the next reload.
void CarouselViewsTest::continueFailedLaterPageIsAskedForOnce_data()
{
    QTest::addColumn<int>("perPage");
    QTest::addColumn<QSize>("window");
    QTest::newRow("first page does not fill the view") << 2 << QSize(1280, 800);
    QTest::newRow("scrolled to the end") << 12 << QSize(420, 800);
}

void CarouselViewsTest::continueFailedLaterPageIsAskedForOnce()
{
    QFETCH(int, perPage);
    QFETCH(QSize, window);
    signIn(kUser + 2);
    int saved = 0;
    for (const testservice::CatalogueTitle &t : testservice::catalogue::titles())
        if (!t.series && saved++ < 16)
            saveProgress(t.id, 300, 1000);
    routeHistory(perPage, true);
    show("ContinueWatchingScreenDesktop { anchors.fill: parent }", window);
    QQuickItem *grid = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((grid = find("continueGrid")) && grid->property("count").toInt() == perPage, 5000);
    const bool filled = perPage > 2;
    if (filled) {
        QTest::qWait(300);
        QCOMPARE(requestsTo(m_rig->service, "/me/history", 2), 0); // filled: no page until a scroll
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    }
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(m_rig->service, "/me/history", 2), 1, 5000);
    QTest::qWait(600);
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
    QCOMPARE(requestsTo(m_rig->service, "/me/history", 2), 1);
    QVERIFY(grid->isVisible()); // nothing shown of the failure: the cards stay
    QCOMPARE(grid->property("count").toInt(), perPage);

    if (filled) {
        // Scrolling back to the end tries again, once.
        grid->setProperty("contentY", grid->property("contentY").toReal() - 40);
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    } else {
        // Nothing to scroll: the tab shown again reloads, and asks again once.
        find("scope")->setProperty("pageVisible", false);
        find("scope")->setProperty("pageVisible", true);
        QTRY_COMPARE(requestsTo(m_rig->service, "/me/history", 1), 2);
    }
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(m_rig->service, "/me/history", 2), 2, 5000);
    QTest::qWait(600);
    QCOMPARE(requestsTo(m_rig->service, "/me/history", 2), 2);
}

// A failed later page keeps no error: the list emptied afterwards shows the
// empty state, not the error view.
void CarouselViewsTest::continueEmptiedAfterAFailedLaterPageIsEmpty()
{
    signIn(kUser + 3);
    QList<qint64> films;
    for (const testservice::CatalogueTitle &t : testservice::catalogue::titles())
        if (!t.series && films.size() < 3)
            films << t.id;
    for (const qint64 id : std::as_const(films))
        saveProgress(id, 300, 1000);
    routeHistory(2, true);
    show("ContinueWatchingScreenDesktop { anchors.fill: parent }");
    QQuickItem *grid = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((grid = find("continueGrid")) && grid->property("count").toInt() == 2, 5000);
    // Two cards do not fill the page: the second page is asked for, and fails.
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(m_rig->service, "/me/history", 2), 1, 5000);
    QTRY_VERIFY(!find("continueMoreSpinner")->isVisible());
    QVERIFY(grid->isVisible());

    // Both cards removed, each by its own button.
    QList<qint64> shown;
    for (const qint64 id : std::as_const(films))
        if (find(QByteArray("continueCard" + QByteArray::number(id)).constData()))
            shown << id;
    QCOMPARE(shown.size(), 2);
    for (int left = 2; left > 0; --left) {
        QQuickItem *card = find(QByteArray("continueCard" + QByteArray::number(shown.at(2 - left))).constData());
        QQuickItem *remove = card ? findUnder(card, "continueRemove") : nullptr;
        QVERIFY(remove);
        click(remove);
        QTRY_COMPARE_WITH_TIMEOUT(grid->property("count").toInt(), left - 1, 10000);
    }
    QTRY_VERIFY(find("continueEmpty")->isVisible());
    QVERIFY(!find("continueError")->isVisible());
    QVERIFY(!grid->isVisible());
}

// ---- topic page

void CarouselViewsTest::topicPageReachesViewAll()
{
    // A subtopic (it has an archive link): four rows, two to a page.
    const testservice::CatalogueTopic *topic = nullptr;
    for (const testservice::CatalogueTopic &t : testservice::catalogue::topics())
        if (!t.group.isEmpty() && !topic)
            topic = &t;
    QVERIFY(topic);
    show("TopicScreenDesktop { anchors.fill: parent; topicSlug: \"" + topic->slug.toUtf8() + "\" }", {1280, 2400});
    // The page is tall: the first page does not fill it, so the second comes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(find("topicViewAll") && find("topicViewAll")->isVisible(), 8000);
    QCOMPARE(requestsTo(m_rig->service, QString(), 2), 1);
    QTRY_COMPARE(ShellProvider::instance().pageTitle(), std::optional<QString>(topic->title));
    click(find("topicViewAll"));
    QCOMPARE(ShellProvider::instance().currentRoute(), AppRoute::Search);
    QCOMPARE(ShellProvider::instance().searchFilters()->value("scope").toString(), QStringLiteral("topic:") + topic->slug);
}

// A topic's feed declared inside a page reads the page's visibility from its
// scope and is disposed by it before the page's views go: a late answer then
// notifies nothing.
void CarouselViewsTest::topicFeedGoesWithItsPageScope()
{
    auto *scope = new ShellPageScope;
    scope->setPageId(7);
    QQuickItem page;
    page.setParentItem(scope);
    ScriptedAnswers<TopicPage> answers;
    TopicProvider topic(QStringLiteral("x"), [&](QString, int p) { return answers.next(p); }, &page);
    topic.classBegin();
    topic.componentComplete();
    QCOMPARE(topic.pageId(), qint64(7));
    QVERIFY(!topic.pageVisible());
    scope->setPageVisible(true);
    QVERIFY(topic.pageVisible());

    topic.refresh();
    QSignalSpy notified(&topic, &WidgetFeed::changed);
    delete scope;
    QVERIFY(topic.isDisposed());
    TopicPage late;
    late.topic.title = QStringLiteral("دیر");
    answers.answer(0, ApiSuccess<TopicPage>{late, {}});
    QCOMPARE(notified.count(), 0);
}

// The pages alone, as the shell's page area holds them: every control reached
// by the arrows from the page's first focus.
void CarouselViewsTest::everyControlReachableByKeys_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("continue-watching page") << "continue";
    QTest::newRow("continue-watching page, failed") << "continue failed";
    QTest::newRow("topic page") << "topic";
}

void CarouselViewsTest::everyControlReachableByKeys()
{
    QFETCH(QString, page);
    QQuickItem *screen = nullptr;
    if (page == "continue") {
        signIn();
        int saved = 0;
        for (const testservice::CatalogueTitle &t : testservice::catalogue::titles())
            if (!t.series && saved++ < 5)
                saveProgress(t.id, 300, 1000);
        show("ContinueWatchingScreenDesktop { anchors.fill: parent }");
        QTRY_VERIFY_WITH_TIMEOUT(find("continueGrid") && find("continueGrid")->property("count").toInt() >= 5, 5000);
        screen = find("continueWatchingScreen");
    } else if (page == "continue failed") {
        show("ContinueWatchingScreenDesktop { anchors.fill: parent }");
        QTRY_VERIFY_WITH_TIMEOUT(find("continueError") && find("continueError")->isVisible(), 5000);
        screen = find("continueWatchingScreen");
    } else {
        const testservice::CatalogueTopic *topic = nullptr;
        for (const testservice::CatalogueTopic &t : testservice::catalogue::topics())
            if (!t.group.isEmpty() && !topic)
                topic = &t;
        show("TopicScreenDesktop { anchors.fill: parent; topicSlug: \"" + topic->slug.toUtf8() + "\" }");
        QQuickItem *rows = nullptr;
        // Every page, down to the view-all button, then back to the top.
        QTRY_VERIFY_WITH_TIMEOUT((rows = find("feedRows")) != nullptr, 5000);
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            rows->setProperty("contentY", rows->property("contentHeight").toReal() + rows->property("originY").toReal()
                                              - rows->height());
            return find("topicViewAll") && find("topicViewAll")->isVisible();
        }(), 8000);
        rows->setProperty("contentY", rows->property("originY").toReal() - rows->property("topMargin").toReal());
        keepRowsBuilt(m_view->view, rows);
        screen = find("topicScreen");
        QTRY_VERIFY(screen->property("initialFocus").value<QQuickItem *>());
    }
    QVERIFY(FocusNavigator::instance().focusFirstIn(screen));
    QTRY_VERIFY(focused() && focused()->activeFocusOnTab());
    const FocusGraph graph = exploreFocus(m_view->view, QTest::currentDataTag());
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
}

QTEST_MAIN(CarouselViewsTest)
#include "tst_home_carousel_views.moc"
