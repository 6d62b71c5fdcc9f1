// The title page's views against the local test service: skeleton, error with
// retry and content; the tabs by keyboard; a genre chip and the specifications'
// links open the filtered search; the watchlist button and its toasts; every
// tab's controls reached by arrows (the focus graph), the rows of cards walked
// to their ends, the description's link, a comments retry and the tab fading
// out, all by keys; a change of tab under a scrolled page, the tab bars'
// corners, and the hero's gaps with and without its optional blocks.
#include "main/static_qml_modules.h"
#include "comments_endpoints.h"
#include "content_endpoints.h"
#include "core/input/focus_navigator.h"
#include "features/auth/auth_provider.h"
#include "features/content/content_detail_provider.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_provider.h"
#include "services/root_navigator.h"
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "utils/external_url.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QQmlProperty>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

namespace {


QByteArray pageScene(qint64 contentId)
{
    return QByteArray(R"(
import QtQuick
import Lumivor
import Lumivor.Title
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    ContentDetailScreenDesktop { objectName: "page"; anchors.fill: parent; contentId: )")
        + QByteArray::number(contentId) + R"( }
    ToastHost { anchors.fill: parent }
}
)";
}

} // namespace

class TitlePageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void skeletonErrorAndContent();
    void tabsByKeyboard_data();
    void tabsByKeyboard();
    void linksOpenTheFilteredSearch_data();
    void linksOpenTheFilteredSearch();
    void specsFacts_data();
    void specsFacts();
    void watchlistButton_data();
    void watchlistButton();
    void playOpensThePlayerPage();
    void everyControlReachableByKeys_data();
    void everyControlReachableByKeys();
    void rowsWalkedToTheirEnds_data();
    void rowsWalkedToTheirEnds();
    void commentsRetryByKeys();
    void descriptionLinkByKeys();
    void outgoingTabTakesNoFocus();
    void tabChangeKeepsTheScroll();
    void tabBarRoundedBelowOnly();
    void heroBlocksAndGaps_data();
    void heroBlocksAndGaps();

private:
    std::unique_ptr<TestView> show(qint64 contentId, QSize size = {1280, 900});
    // The film's page scrolled so that its tab bar stands 200 px below the
    // view's top (or as far as the page goes), the first tab shown.
    std::unique_ptr<TestView> showTabBarInView(QSize size);
    // From the play button down to the tab bar and along it to the tab, chosen by Enter.
    void chooseTabByKeys(TestView &view, const QString &tab);
    ContentDetailProvider *providerOf(const TestView &view) const;
    void signIn();

    std::unique_ptr<AppRig> m_rig;
};

void TitlePageTest::initTestCase()
{
    m_rig = std::make_unique<AppRig>();
    ToastUtils::instance().reset();
}

void TitlePageTest::init()
{
    ShellProvider::instance().resetToInitialState();
    ProfileProvider::instance().clearProfileState();
    m_rig->service.clearLog();
}

void TitlePageTest::cleanup()
{
    FocusNavigator::instance().detach();
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
}

void TitlePageTest::signIn()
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
    QCOMPARE(AuthProvider::instance().status(), AuthProvider::AuthStatus::Authenticated);
}

std::unique_ptr<TestView> TitlePageTest::show(qint64 contentId, QSize size)
{
    auto view = std::make_unique<TestView>(pageScene(contentId), size);
    if (view->ready())
        FocusNavigator::instance().attach(&view->view);
    return view;
}

std::unique_ptr<TestView> TitlePageTest::showTabBarInView(QSize size)
{
    auto view = show(sampleTitles::film, size);
    if (!view->ready()
        || !QTest::qWaitFor([&view] { return view->find("specsTab") && view->find("specsTab")->isVisible(); }, 10000))
        return nullptr;
    QTest::qWait(400);
    QQuickItem *flick = view->find("contentScroll");
    auto *content = flick->property("contentItem").value<QQuickItem *>();
    const qreal to = std::min(view->find("tabBar")->mapToItem(content, QPointF(0, 0)).y() - 200,
                              flick->property("contentHeight").toReal() - flick->height());
    flick->setProperty("contentY", to);
    QTest::qWait(100);
    return view;
}

ContentDetailProvider *TitlePageTest::providerOf(const TestView &view) const
{
    QQuickItem *page = view.find("page");
    return page ? page->property("provider").value<ContentDetailProvider *>() : nullptr;
}

void TitlePageTest::skeletonErrorAndContent()
{
    // The first answers are not envelopes: the error view; its retry loads again.
    m_rig->service.setBaseMode(0, BaseMode::NonEnvelope);
    const auto normal = qScopeGuard([this] { m_rig->service.setBaseMode(0, BaseMode::Normal); });
    auto view = show(sampleTitles::film);
    QVERIFY(view->ready());
    ContentDetailProvider *provider = providerOf(*view);
    QVERIFY(provider);
    QVERIFY(view->find("contentSkeleton")->isVisible());
    QTRY_VERIFY(!provider->isLoading());
    QVERIFY(provider->hasError());
    QQuickItem *error = view->find("contentError");
    QTRY_VERIFY(error->isVisible() && error->opacity() == 1.0);
    QTRY_VERIFY(!view->find("contentSkeleton")->isVisible());
    QVERIFY(!view->find("contentHero"));

    // The retry has the focus; Enter loads again.
    QQuickItem *retry = findUnder(error, "retryButton");
    QTRY_COMPARE(view->view.activeFocusItem(), retry);
    m_rig->service.setBaseMode(0, BaseMode::Normal);
    QTest::keyClick(&view->view, Qt::Key_Return);
    QVERIFY(provider->isLoading());
    QTRY_VERIFY(view->find("contentHero"));
    QTRY_VERIFY(!error->isVisible());
    QVERIFY(provider->hasDetail());
    // The play button takes the focus once the title shows.
    QTRY_VERIFY(view->find("playButton")->hasActiveFocus());
    QCOMPARE(view->find("heroTitleEn")->property("text").toString(), provider->detail()->titleEn);
    QCOMPARE(view->find("heroKind")->property("text").toString(), QStringLiteral("سینمایی"));
    QVERIFY(view->find("trailerButton")->isVisible());
}

void TitlePageTest::tabsByKeyboard_data()
{
    QTest::addColumn<qint64>("title");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("with collections") << sampleTitles::film
                                      << QStringList{"specs", "downloads", "collections", "comments", "related"};
    QTest::newRow("series") << sampleTitles::series
                            << QStringList{"specs", "downloads", "collections", "comments", "related"};
}

void TitlePageTest::tabsByKeyboard()
{
    QFETCH(qint64, title);
    QFETCH(QStringList, tabs);
    auto view = show(title);
    QVERIFY(view->ready());
    QTRY_VERIFY(view->find("playButton") && view->find("playButton")->hasActiveFocus());
    for (const QString &key : tabs)
        QVERIFY2(view->find(qPrintable("tab_" + key)), qPrintable(key));
    QTRY_VERIFY(view->find("specsTab"));

    // From the first tab leftwards (the next in a right-to-left bar), Enter chooses.
    QQuickItem *first = view->find("tab_specs");
    first->forceActiveFocus();
    QTest::keyClick(&view->view, Qt::Key_Left);
    QTest::keyClick(&view->view, Qt::Key_Left);
    QCOMPARE(view->view.activeFocusItem(), view->find("tab_collections"));
    QTest::keyClick(&view->view, Qt::Key_Return);
    QTRY_VERIFY(view->find("collectionsTab"));
    QTRY_VERIFY(!view->find("specsTab")->isVisible()); // kept, hidden
    QVERIFY(view->find("collection0"));

    QTest::keyClick(&view->view, Qt::Key_Left);
    QTest::keyClick(&view->view, Qt::Key_Left);
    QCOMPARE(view->view.activeFocusItem(), view->find("tab_related"));
    QTest::keyClick(&view->view, Qt::Key_Enter);
    QTRY_VERIFY(view->find("relatedTab") && view->find("relatedTab")->isVisible());
    // The arrows stop at the bar's last tab.
    QTest::keyClick(&view->view, Qt::Key_Left);
    QCOMPARE(view->view.activeFocusItem(), view->find("tab_related"));
    // A related title's card opens its page.
    QQuickItem *row = view->find("relatedRow");
    QVERIFY(row);
    QTRY_VERIFY(row->property("count").toInt() > 0);
}

void TitlePageTest::linksOpenTheFilteredSearch_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QVariantMap>("filters");
    // Title 1009: genres comedy (2) and sci-fi... as the sample catalogue makes them.
    const CatalogueTitle *t = catalogue::title(sampleTitles::film);
    const CatalogueTerm *genre = catalogue::genre(t->genres.first());
    const CatalogueTerm *country = catalogue::country(t->country);
    QTest::newRow("genre chip") << QStringLiteral("genreChip%1").arg(genre->id)
                                << QVariantMap{{"genres", QStringList{QString::number(genre->id)}}};
    QTest::newRow("year") << QStringLiteral("yearLink") << QVariantMap{{"year", QString::number(t->year)}};
    QTest::newRow("country") << QStringLiteral("countriesLink%1").arg(country->id)
                             << QVariantMap{{"countries", QStringList{QString::number(country->id)}}};
    QTest::newRow("language") << QStringLiteral("languagesLink21")
                              << QVariantMap{{"languages", QStringList{"21"}}};
}

void TitlePageTest::linksOpenTheFilteredSearch()
{
    QFETCH(QString, link);
    QFETCH(QVariantMap, filters);
    auto view = show(sampleTitles::film);
    QVERIFY(view->ready());
    QTRY_VERIFY(view->find(qPrintable(link)));
    QQuickItem *control = view->find(qPrintable(link));
    control->forceActiveFocus();
    QTest::keyClick(&view->view, Qt::Key_Return);
    const ShellProvider &shell = ShellProvider::instance();
    QCOMPARE(shell.currentRoute(), AppRoute::Search);
    QVERIFY(shell.searchFilters());
    // Lists of texts, as the search filter map carries them.
    QVariantMap got = *shell.searchFilters();
    for (auto it = got.begin(); it != got.end(); ++it)
        if (it->typeId() == QMetaType::QVariantList)
            *it = it->toStringList();
    QCOMPARE(got, filters);
}

void TitlePageTest::specsFacts_data()
{
    QTest::addColumn<qint64>("title");
    QTest::addColumn<QStringList>("facts");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("description");
    QTest::newRow("full film") << sampleTitles::film
                               << QStringList{"سال انتشار", "رده سنی", "مدت زمان", "کشور(ها)", "زبان(ها)",
                                              "بودجه ساخت", "رتبه در ۲۵۰ اثر برتر IMDb", "جوایز و افتخارات"}
                               << 3 << true;
    // "N/A" age, no runtime, languages, budget or awards.
    QTest::newRow("sparse film") << sampleTitles::sparseFilm << QStringList{"سال انتشار", "کشور(ها)"} << 1 << false;
    // Unknown status and no network or days: no series facts; a description of tags only.
    QTest::newRow("sparse series") << sampleTitles::sparseSeries
                                   << QStringList{"سال انتشار", "رده سنی", "مدت زمان", "کشور(ها)", "زبان(ها)",
                                                  "بودجه ساخت"}
                                   << 2 << false;
    QTest::newRow("series") << sampleTitles::series
                            << QStringList{"سال انتشار", "رده سنی", "مدت زمان", "شبکه پخش", "وضعیت پخش",
                                           "روزهای پخش", "کشور(ها)", "زبان(ها)", "بودجه ساخت",
                                           "رتبه در ۲۵۰ اثر برتر IMDb", "جوایز و افتخارات"}
                            << 4 << true;
}

void TitlePageTest::specsFacts()
{
    QFETCH(qint64, title);
    QFETCH(QStringList, facts);
    auto view = show(title);
    QVERIFY(view->ready());
    QTRY_VERIFY(view->find("specsTab"));
    QQuickItem *tab = view->find("specsTab");
    QStringList shown;
    for (const QVariant &fact : tab->property("facts").toList())
        shown << fact.toMap().value("label").toString();
    QCOMPARE(shown, facts);
    QFETCH(int, rows);
    QCOMPARE(tab->property("factRows").toList().size(), rows);
    QFETCH(bool, description);
    QCOMPARE(view->find("descriptionBlock")->isVisible(), description);
    if (title == sampleTitles::film) {
        QVERIFY(view->find("fact_مدت زمان"));
        // The runtime in minutes; the description without its script and image.
        const QString html = view->find("descriptionText")->property("text").toString();
        QVERIFY(html.contains("href=\"https://lv.test/reviews/"));
        QVERIFY(!html.contains("<script", Qt::CaseInsensitive));
        QVERIFY(!html.contains("document.title"));
        QVERIFY(!html.contains("<img", Qt::CaseInsensitive));
        QVERIFY(view->find("dubChip"));
    }
}

void TitlePageTest::watchlistButton_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("listedBefore");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("toast");
    QTest::newRow("guest") << false << false << "افزودن به لیست" << "برای افزودن به لیست تماشا وارد شوید";
    QTest::newRow("add") << true << false << "در لیست تماشا" << "به لیست تماشا اضافه شد.";
    QTest::newRow("remove") << true << true << "افزودن به لیست" << "از لیست تماشا حذف شد.";
}

void TitlePageTest::watchlistButton()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, listedBefore);
    if (signedIn) {
        signIn();
        contentState(m_rig->service).setWatchlist(kUser, listedBefore ? QList<qint64>{sampleTitles::series}
                                                                      : QList<qint64>{});
    }
    auto view = show(sampleTitles::series);
    QVERIFY(view->ready());
    QTRY_VERIFY(view->find("watchlistButton"));
    QQuickItem *button = view->find("watchlistButton");
    const auto labelText = [button] { return button->findChild<QObject *>("buttonLabel")->property("text").toString(); };
    // The title's state seeds the set.
    QTRY_COMPARE(labelText(), listedBefore ? QStringLiteral("در لیست تماشا") : QStringLiteral("افزودن به لیست"));
    // The first comment page goes out after the title: let it come first.
    QTRY_VERIFY(!providerOf(*view)->isLoadingComments());
    m_rig->service.clearLog();

    button->forceActiveFocus();
    QTest::keyClick(&view->view, Qt::Key_Return);
    if (signedIn)
        QCOMPARE(labelText(), QStringLiteral("صبر کنید..."));
    QFETCH(QString, label);
    QTRY_COMPARE(labelText(), label);
    // The button was disabled while it waited; it has the focus back.
    QTRY_COMPARE(view->view.activeFocusItem(), button);
    QFETCH(QString, toast);
    QTRY_COMPARE(ToastUtils::instance().message(), toast);
    QCOMPARE(ToastUtils::instance().isError(), !signedIn);
    if (!signedIn) {
        QTest::qWait(100);
        QVERIFY(m_rig->service.requests().isEmpty());
    } else {
        QCOMPARE(ProfileProvider::instance().isInWatchlist(sampleTitles::series), !listedBefore);
        QCOMPARE(contentState(m_rig->service).watchlist(kUser).contains(sampleTitles::series), !listedBefore);
        // The watchlist tab reloads its first page behind the scenes.
        const auto reloaded = [this] {
            for (const auto &r : m_rig->service.requests())
                if (r.method == "GET" && r.path.endsWith(QLatin1String("/me/watchlist")) && r.rawQuery.contains("page=1"))
                    return true;
            return false;
        };
        QTRY_VERIFY(reloaded());
    }
}

// A film's play button opens the player page above the shell at once, with the
// title and no season or episode (the player page stands in as a plain item).
void TitlePageTest::playOpensThePlayerPage()
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString &name, const QByteArray &qml) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(qml) == qml.size() ? QUrl::fromLocalFile(file.fileName())
                                                                                 : QUrl();
    };
    const QUrl shell = write("Shell.qml", "import QtQuick\nimport Lumivor.Title\nContentDetailScreenDesktop { contentId: "
                                              + QByteArray::number(sampleTitles::film) + " }\n");
    const QUrl player = write("Player.qml", R"(import QtQuick
Item {
    objectName: "playerStandIn"
    property var contentId
    property string title
    property int season: -1
    property int episode: -1
    property string titleEn
})");
    QVERIFY(!shell.isEmpty() && !player.isEmpty());
    const QUrl shellBefore = RootNavigator::screenUrl(RootNavigator::Screen::MainShell);
    const QUrl playerBefore = RootNavigator::screenUrl(RootNavigator::Screen::VideoPlayerScreenDesktop);
    RootNavigator::setScreenUrl(RootNavigator::Screen::MainShell, shell);
    RootNavigator::setScreenUrl(RootNavigator::Screen::VideoPlayerScreenDesktop, player);
    {
        TestView view(R"(
import QtQuick
import Lumivor
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    RootStack { anchors.fill: parent; home: RootNavigator.MainShell }
}
)", QSize(1280, 900));
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        QTRY_VERIFY(view.find("playButton") && view.find("playButton")->hasActiveFocus());
        const QString title = view.find("heroTitleFa")->property("text").toString();
        const QString titleEn = view.find("heroTitleEn")->property("text").toString();
        QTest::keyClick(&view.view, Qt::Key_Return);
        QCOMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::VideoPlayerScreenDesktop);
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = view.find("playerStandIn")) != nullptr);
        QCOMPARE(page->property("contentId").toLongLong(), sampleTitles::film);
        QCOMPARE(page->property("title").toString(), title);
        QCOMPARE(page->property("titleEn").toString(), titleEn);
        QCOMPARE(page->property("season").toInt(), 0);
        QCOMPARE(page->property("episode").toInt(), 0);
        FocusNavigator::instance().detach();
    }
    RootNavigator::setScreenUrl(RootNavigator::Screen::MainShell, shellBefore);
    RootNavigator::setScreenUrl(RootNavigator::Screen::VideoPlayerScreenDesktop, playerBefore);
}

void TitlePageTest::chooseTabByKeys(TestView &view, const QString &tab)
{
    QTRY_VERIFY_WITH_TIMEOUT(view.find("playButton") && view.find("playButton")->hasActiveFocus(), 10000);
    const auto focusedName = [&view] {
        QQuickItem *item = view.view.activeFocusItem();
        return item ? item->objectName() : QString();
    };
    // Each press waits for its move: on a loaded machine the page below the
    // hero can still be laying out.
    for (int i = 0; i < 12 && !focusedName().startsWith("tab_"); ++i) {
        const QString before = focusedName();
        QTest::keyClick(&view.view, Qt::Key_Down);
        static_cast<void>(QTest::qWaitFor([&] { return focusedName() != before; }, 1000)); // a press that moves nothing is seen below
    }
    QVERIFY2(focusedName().startsWith("tab_"), qPrintable(focusedName()));
    // The first tab is at the right of the right-to-left bar.
    for (int i = 0; i < 6 && focusedName() != "tab_" + tab; ++i)
        QTest::keyClick(&view.view, Qt::Key_Right);
    for (int i = 0; i < 6 && focusedName() != "tab_" + tab; ++i)
        QTest::keyClick(&view.view, Qt::Key_Left);
    QCOMPARE(focusedName(), "tab_" + tab);
    QTest::keyClick(&view.view, Qt::Key_Return);
}

void TitlePageTest::everyControlReachableByKeys_data()
{
    QTest::addColumn<qint64>("title");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("shown"); // what the tab shows once it has its content
    const struct
    {
        const char *name;
        qint64 title;
    } titles[] = {{"film", sampleTitles::film}, {"series", sampleTitles::series}};
    for (const auto &t : titles) {
        QTest::addRow("%s specs", t.name) << t.title << "specs" << "castList";
        QTest::addRow("%s downloads", t.name) << t.title << "downloads"
                                              << (t.title == sampleTitles::film ? "downloadRow" : "season0");
        QTest::addRow("%s collections", t.name) << t.title << "collections" << "collection0";
        QTest::addRow("%s comments", t.name) << t.title << "comments" << "sortChip0";
        QTest::addRow("%s related", t.name) << t.title << "related" << "relatedRow";
    }
    // No trailer, no collections, no description.
    QTest::newRow("sparse film specs") << sampleTitles::sparseFilm << "specs" << "specsTab";
    QTest::newRow("sparse film related") << sampleTitles::sparseFilm << "related" << "relatedTab";
}

// Each tab chosen by keys from the play button, where the page puts the focus;
// from there every control in sight is reached by arrows, none traps the focus.
void TitlePageTest::everyControlReachableByKeys()
{
    QFETCH(qint64, title);
    QFETCH(QString, tab);
    QFETCH(QString, shown);
    signIn();
    auto view = show(title);
    QVERIFY(view->ready());
    chooseTabByKeys(*view, tab);
    QTRY_VERIFY_WITH_TIMEOUT(view->find(qPrintable(shown)) && view->find(qPrintable(shown))->isVisible(), 10000);
    QTest::qWait(400); // the tabs' cross-fade
    const FocusGraph graph = exploreFocus(view->view, QStringLiteral("title page, ") + QTest::currentDataTag());
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
}

void TitlePageTest::rowsWalkedToTheirEnds_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("row");
    QTest::newRow("cast") << "specs" << "castList";
    QTest::newRow("related titles") << "related" << "relatedRow";
    QTest::newRow("collection") << "collections" << "collection0";
}

// In a window narrower than the row, Left steps card by card to its last one
// (scrolled in as it comes) and Right back to the first.
void TitlePageTest::rowsWalkedToTheirEnds()
{
    QFETCH(QString, tab);
    QFETCH(QString, row);
    if (row == "castList") {
        // A cast longer than the window; the rig is made again for the next test.
        m_rig->service.route("GET", QStringLiteral("/content/{id}/credits"), [](const Call &) {
            QJsonArray people;
            for (const CataloguePerson &p : catalogue::people().mid(0, 8)) {
                QJsonObject card = catalogue::personCardJson(p);
                card.insert(QStringLiteral("role"), QStringLiteral("بازیگر"));
                card.insert(QStringLiteral("roles"), QJsonArray{QStringLiteral("بازیگر")});
                people.append(card);
            }
            return Reply::ok(QJsonObject{{QStringLiteral("people"), people}, {QStringLiteral("dub_studios"), QJsonArray()}});
        });
    }
    const auto remake = qScopeGuard([this, row] {
        if (row == "castList") {
            m_rig.reset();
            m_rig = std::make_unique<AppRig>();
        }
    });
    auto view = show(sampleTitles::film, {520, 900});
    QVERIFY(view->ready());
    chooseTabByKeys(*view, tab);
    QTRY_VERIFY_WITH_TIMEOUT(view->find(qPrintable(row)) && view->find(qPrintable(row))->isVisible(), 10000);
    QTest::qWait(400);
    QQuickItem *rowItem = view->find(qPrintable(row));
    auto *list = qobject_cast<QQuickItem *>(rowItem->inherits("QQuickListView") ? rowItem
                                                                                 : rowItem->findChild<QQuickItem *>());
    for (QQuickItem *child : rowItem->childItems())
        if (child->inherits("QQuickListView"))
            list = child;
    QVERIFY(list && list->inherits("QQuickListView"));
    const int count = list->property("count").toInt();
    QVERIFY(count >= 3);
    QVERIFY2(list->property("contentWidth").toReal() > list->width() + 100, "the row fits its window");
    const auto inRow = [list](QQuickItem *item) {
        for (QQuickItem *p = item; p; p = p->parentItem())
            if (p == list)
                return true;
        return false;
    };
    for (int i = 0; i < 20 && !inRow(view->view.activeFocusItem()); ++i)
        QTest::keyClick(&view->view, Qt::Key_Down);
    QVERIFY(inRow(view->view.activeFocusItem()));
    // Where the row was entered, Left goes to the next one on the left.
    const auto indexOf = [](QQuickItem *item) {
        const QVariant own = item->property("index");
        return own.isValid() ? own.toInt() : item->parentItem()->property("index").toInt();
    };
    const int entry = indexOf(view->view.activeFocusItem());
    if (entry < count - 1) {
        QTest::keyClick(&view->view, Qt::Key_Left);
        QCOMPARE(indexOf(view->view.activeFocusItem()), entry + 1);
    }
    // To the row's start (its right), then along it.
    for (int i = 0; i < count + 2; ++i)
        QTest::keyClick(&view->view, Qt::Key_Right);
    QQuickItem *first = view->view.activeFocusItem();
    QVERIFY(inRow(first));
    QStringList visited{first->objectName()};
    for (int i = 0; i < count + 2; ++i) {
        QTest::keyClick(&view->view, Qt::Key_Left);
        QVERIFY(inRow(view->view.activeFocusItem()));
        if (!visited.contains(view->view.activeFocusItem()->objectName()))
            visited << view->view.activeFocusItem()->objectName();
    }
    QCOMPARE(visited.size(), count);
    for (int i = 0; i < count + 2; ++i)
        QTest::keyClick(&view->view, Qt::Key_Right);
    QCOMPARE(view->view.activeFocusItem(), first);
}

// The first comment page fails: Enter on the retry (which hides while the
// page loads) leaves the focus on the first card that came.
void TitlePageTest::commentsRetryByKeys()
{
    m_rig->service.route("GET", QStringLiteral("/content/{id}/comments"), [](const Call &) {
        return Reply::failure(503, QStringLiteral("lv_busy"), QStringLiteral("سرور مشغول است."), QStringLiteral("RETRY"));
    });
    auto view = show(sampleTitles::film);
    QVERIFY(view->ready());
    chooseTabByKeys(*view, QStringLiteral("comments"));
    QQuickItem *retry = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((retry = view->find("commentsRetry")) && retry->isVisible(), 10000);
    // The service answers again, with the comments it starts with.
    addCommentsEndpoints(m_rig->service);
    // A press at a time, each after the last one's move (the tab still fades
    // in and the page scrolls to the focus on a loaded machine).
    for (int i = 0; i < 12 && view->view.activeFocusItem() != retry; ++i) {
        QQuickItem *before = view->view.activeFocusItem();
        QTest::keyClick(&view->view, Qt::Key_Down);
        (void)QTest::qWaitFor([&] { return view->view.activeFocusItem() != before; }, 500);
    }
    QCOMPARE(view->view.activeFocusItem(), retry);
    QTest::keyClick(&view->view, Qt::Key_Return);
    ContentDetailProvider *provider = providerOf(*view);
    QTRY_VERIFY_WITH_TIMEOUT(!provider->comments().isEmpty(), 10000);
    QQuickItem *first = view->find(qPrintable("comment" + QString::number(provider->comments().first().id)));
    QVERIFY(first);
    QTRY_COMPARE(view->view.activeFocusItem(), findUnder(first, "replyComment"));
}

// The description's link is a control: Down from the play button reaches it,
// Enter opens its page.
void TitlePageTest::descriptionLinkByKeys()
{
    QStringList opened;
    ExternalUrl::setOpener([&opened](const QUrl &url) { opened << url.toString(); });
    const auto restore = qScopeGuard([] { ExternalUrl::setOpener(ExternalUrl::Opener()); });
    auto view = show(sampleTitles::film);
    QVERIFY(view->ready());
    QTRY_VERIFY_WITH_TIMEOUT(view->find("playButton") && view->find("playButton")->hasActiveFocus(), 10000);
    QTRY_VERIFY(view->find("descriptionText"));
    QTest::qWait(100);
    const auto focusedName = [&view] {
        QQuickItem *item = view->view.activeFocusItem();
        return item ? item->objectName() : QString();
    };
    QStringList path;
    for (int i = 0; i < 20 && focusedName() != "descriptionLink"; ++i) {
        QTest::keyClick(&view->view, Qt::Key_Down);
        path << focusedName();
    }
    QVERIFY2(focusedName() == "descriptionLink", qPrintable(path.join(' ')));
    QTest::keyClick(&view->view, Qt::Key_Return);
    QCOMPARE(opened, QStringList{"https://lv.test/reviews/" + QString::number(sampleTitles::film)});
}

// While the tabs cross-fade the outgoing one is still drawn: a key pressed at
// once goes into the chosen tab, not into the one fading out.
void TitlePageTest::outgoingTabTakesNoFocus()
{
    auto view = show(sampleTitles::film);
    QVERIFY(view->ready());
    chooseTabByKeys(*view, QStringLiteral("comments"));
    QTRY_VERIFY_WITH_TIMEOUT(view->find("composerField") && view->find("composerField")->isVisible(), 10000);
    QTest::qWait(400);
    const auto under = [&view](const char *name) {
        QQuickItem *root = view->find(name);
        for (QQuickItem *p = view->view.activeFocusItem(); p && root; p = p->parentItem())
            if (p == root)
                return true;
        return false;
    };
    // To the first tab, the specifications, and at once down into it.
    for (int i = 0; i < 6 && view->view.activeFocusItem()->objectName() != "tab_specs"; ++i)
        QTest::keyClick(&view->view, Qt::Key_Right);
    QCOMPARE(view->view.activeFocusItem()->objectName(), QStringLiteral("tab_specs"));
    QTest::keyClick(&view->view, Qt::Key_Return);
    QTest::qWait(60); // the fade's first frames
    QVERIFY(view->find("commentsTab")->isVisible()); // still fading out
    QVERIFY(!FocusNavigator::inSight(view->find("composerField")));
    QVERIFY(!FocusNavigator::inSight(view->find("sortChip0")));
    QTest::keyClick(&view->view, Qt::Key_Down);
    QVERIFY2(under("specsTab"), qPrintable(view->view.activeFocusItem()->objectName()));
}

// The page scrolled part-way and a tab chosen by mouse: nothing moves while the
// tabs cross-fade, and both are drawn stacked, the incoming one easing in while
// the outgoing one eases out (their opacities sum to more than one mid-fade).
void TitlePageTest::tabChangeKeepsTheScroll()
{
    auto view = showTabBarInView({1280, 600});
    QVERIFY(view && view->ready());
    auto *flick = view->find("contentScroll");
    QQuickItem *tab = view->find("tab_comments");
    QVERIFY(flick && tab);
    const qreal scrolledTo = flick->property("contentY").toReal();
    QVERIFY2(scrolledTo > 100, qPrintable(QString::number(scrolledTo)));
    const QPointF centre = tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2));
    QVERIFY2(centre.y() > 0 && centre.y() < view->view.height(), "the tab bar is in view");
    QTest::mouseClick(&view->view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());

    QQuickItem *specs = view->find("tabContent_specs");
    QQuickItem *comments = view->find("tabContent_comments");
    QVERIFY(specs && comments);
    QList<qreal> scrolls;
    qreal mostOpacity = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 800) {
        QTest::qWait(10);
        scrolls << flick->property("contentY").toReal();
        mostOpacity = std::max(mostOpacity, specs->opacity() + comments->opacity());
    }
    for (qreal y : std::as_const(scrolls))
        QVERIFY2(qAbs(y - scrolledTo) < 0.5,
                 qPrintable(QStringLiteral("scrolled to %1, then at %2").arg(scrolledTo).arg(y)));
    QCOMPARE(comments->opacity(), 1.0);
    QVERIFY(!specs->isVisible());
    QVERIFY2(mostOpacity > 1.3, qPrintable(QString::number(mostOpacity)));

    // Chosen again, a tab is the one left, not made anew.
    auto *specsMade = qvariant_cast<QObject *>(specs->property("item"));
    auto *commentsMade = qvariant_cast<QObject *>(comments->property("item"));
    QVERIFY(specsMade && commentsMade);
    QQuickItem *specsTab = view->find("tab_specs");
    QTest::mouseClick(&view->view, Qt::LeftButton, Qt::NoModifier,
                      specsTab->mapToScene(QPointF(specsTab->width() / 2, specsTab->height() / 2)).toPoint());
    QTRY_COMPARE(specs->opacity(), 1.0);
    QTRY_VERIFY(!comments->isVisible());
    QCOMPARE(qvariant_cast<QObject *>(specs->property("item")), specsMade);
    QCOMPARE(qvariant_cast<QObject *>(comments->property("item")), commentsMade);
}

// The tab bar and the skeleton's bar are rounded at their lower corners only:
// an upper corner is drawn to its edge, a lower one shows the page below.
void TitlePageTest::tabBarRoundedBelowOnly()
{
    // Over a sweep of the shimmer: the upper corners are drawn in every grab,
    // the lower ones show the page below but where the band passes.
    const auto cornersOf = [](TestView &view, QQuickItem *bar, const QString &grab) {
        const auto differs = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 6;
        };
        int grabs = 0, lowerShowThePage = 0;
        for (; grabs < 8; ++grabs) {
            const QImage shot = view.view.grabWindow();
            if (grabs == 0) {
                QVERIFY(QDir().mkpath(QStringLiteral("gui-grabs")));
                QVERIFY(shot.save(QStringLiteral("gui-grabs/title-%1.png").arg(grab)));
            }
            const qreal dpr = shot.devicePixelRatio();
            const QRectF r = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
            const auto at = [&](qreal x, qreal y) { return shot.pixelColor(QPoint(int(x * dpr), int(y * dpr))); };
            bool lower = true;
            for (const qreal x : {r.left() + 1, r.right() - 2}) {
                const QColor below = at(x, r.bottom() + 6);
                QVERIFY2(differs(at(x, r.top() + 1), below),
                         qPrintable(QStringLiteral("upper corner %1, page %2").arg(at(x, r.top() + 1).name(), below.name())));
                lower = lower && !differs(at(x, r.bottom() - 2), below);
            }
            lowerShowThePage += lower ? 1 : 0;
            QTest::qWait(200);
        }
        QVERIFY2(lowerShowThePage * 2 >= grabs, qPrintable(QString::number(lowerShowThePage)));
    };
    {
        const QByteArray scene = R"(
import QtQuick
import Lumivor
import Lumivor.Title
Rectangle {
    color: Theme.pageBackground
    ContentSkeletonDesktop { anchors.fill: parent; anchors.margins: 40 }
}
)";
        TestView view(scene, {1280, 700});
        QVERIFY(view.ready());
        QQuickItem *bar = view.find("skeletonTabBar");
        QVERIFY(bar);
        QTest::qWait(100);
        cornersOf(view, bar, QStringLiteral("skeleton-tab-bar"));
        if (QTest::currentTestFailed())
            return;
    }
    auto view = showTabBarInView({1280, 700});
    QVERIFY(view && view->ready());
    cornersOf(*view, view->find("tabBar"), QStringLiteral("tab-bar"));
}

void TitlePageTest::heroBlocksAndGaps_data()
{
    QTest::addColumn<bool>("bare");
    QTest::newRow("every block") << false;
    // Only what a title must have and a score, with a long international name:
    // no Persian name, genres, plot, updates or trailer.
    QTest::newRow("no optional block, a long name") << true;
}

// The hero's gaps stay where they are when optional blocks are left out, and
// a long international name wraps from its start.
void TitlePageTest::heroBlocksAndGaps()
{
    QFETCH(bool, bare);
    const QString longName = QStringLiteral("The Extraordinary and Completely Unbelievable Adventures of the Last "
                                            "Lighthouse Keeper on the Northern Coast of Nowhere 1957");
    QCOMPARE(longName.size(), 124);
    // The route replaced for this test only: a fresh service afterwards.
    const auto freshService = qScopeGuard([this, bare] {
        if (bare) {
            m_rig.reset();
            m_rig = std::make_unique<AppRig>();
        }
    });
    if (bare)
        m_rig->service.route("GET", "/content/{id}", [longName](const Call &) {
            return Reply::ok(QJsonObject{{"id", sampleTitles::film}, {"type", "movie"}, {"title", longName},
                                         {"ratings", QJsonObject{{"imdb", 7.1}}}});
        });
    auto view = show(sampleTitles::film, {1280, 800});
    QVERIFY(view->ready());
    QTRY_VERIFY_WITH_TIMEOUT(view->find("contentHero") && view->find("playButton")->isVisible(), 10000);
    QTest::qWait(200);
    QQuickItem *hero = view->find("contentHero");
    const auto box = [hero](QQuickItem *item) {
        return item ? item->mapRectToItem(hero, QRectF(0, 0, item->width(), item->height())) : QRectF();
    };
    const auto shown = [hero](const char *name) {
        QQuickItem *item = findUnder(hero, name);
        return item && item->isVisible() ? item : nullptr;
    };
    const auto gap = [](const QRectF &above, const QRectF &below) { return below.top() - above.bottom(); };

    QQuickItem *titleEn = shown("heroTitleEn");
    QVERIFY(titleEn && shown("heroInfo") && shown("scoreBoard") && shown("playButton") && shown("watchlistButton"));
    QCOMPARE(bool(shown("heroTitleFa")), !bare);
    QCOMPARE(bool(shown("genreChips")), !bare);
    QCOMPARE(bool(shown("heroPlot")), !bare);
    QCOMPARE(bool(shown("heroUpdateLine")), !bare);
    QCOMPARE(bool(shown("trailerButton")), !bare);
    if (bare) {
        QVERIFY2(titleEn->property("lineCount").toInt() >= 2, qPrintable(titleEn->property("lineCount").toString()));
        QVERIFY(!titleEn->property("truncated").toBool());
        QVERIFY(box(titleEn).right() <= box(shown("heroInfo")).right() + 0.5);
        QVERIFY(QDir().mkpath(QStringLiteral("gui-grabs")));
        QVERIFY(view->view.grabWindow().save(QStringLiteral("gui-grabs/title-hero-long-name.png")));
    }

    // The information column: the names, 16, the scores, 16, the chips, 20,
    // the plot, 16, the update line; a block left out keeps the gaps.
    QRectF above = box(bare ? titleEn : shown("heroTitleFa"));
    const QRectF scores = box(shown("scoreBoard"));
    QCOMPARE(gap(above, scores), 16.0);
    qreal expected = 16;
    above = scores;
    for (const char *name : {"genreChips", "heroPlot", "heroUpdateLine"}) {
        if (QQuickItem *item = shown(name)) {
            QVERIFY2(qAbs(gap(above, box(item)) - expected) < 0.5,
                     qPrintable(QStringLiteral("%1: %2 after the block above").arg(name).arg(gap(above, box(item)))));
            above = box(item);
            expected = 0;
        }
        expected += QByteArray(name) == "genreChips" ? 20 : QByteArray(name) == "heroPlot" ? 16 : 0;
    }
    // What follows the last block shown stays in the column.
    QVERIFY2(qAbs(box(shown("heroInfo")).bottom() - above.bottom() - expected) < 0.5,
             qPrintable(QString::number(box(shown("heroInfo")).bottom() - above.bottom())));

    // The poster column: the play button, 8, the trailer, 8, the watchlist button.
    const QRectF play = box(shown("playButton"));
    const QRectF watchlist = box(shown("watchlistButton"));
    if (bare) {
        QCOMPARE(gap(play, watchlist), 16.0);
    } else {
        QCOMPARE(gap(play, box(shown("trailerButton"))), 8.0);
        QCOMPARE(gap(box(shown("trailerButton")), watchlist), 8.0);
    }
    QCOMPARE(play.width(), 170.0);
}

QTEST_MAIN(TitlePageTest)
#include "tst_title_page.moc"
