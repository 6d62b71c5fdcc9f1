// The downloads tab by keyboard against the local test service: a film's link
// copied and handed to the download manager, a series' pack copied and queued
// whole (a stand-in download manager records each start's arguments), a failed
// first load that leaves the tab chosen before, and a failed reload with the
// tab open, on its panel: the buy button for a plan refusal, the retry button
// for a busy service, whose retry loads again.
#include "main/static_qml_modules.h"
#include "auth/auth_session.h"
#include "content_endpoints.h"
#include "core/input/focus_navigator.h"
#include "features/auth/auth_provider.h"
#include "features/content/content_detail_provider.h"
#include "features/profile/payment_controller.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_provider.h"
#include "utils/idm_utils.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTest>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

namespace {

const QString kIdm = QStringLiteral("C:/Program Files/IDM/IDMan.exe");

QByteArray downloadsScene(qint64 contentId)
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

// The download manager at one place; every start is recorded, none fails.
class RecordingPlatform : public IdmPlatform
{
public:
    RecordingPlatform() : IdmPlatform({kIdm}) { }
    bool fileExists(const QString &path) const override { return path == kIdm; }
    QCoro::Task<bool> run(QString program, QStringList arguments) const override
    {
        runs << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        co_return true;
    }
    void openInBrowser(const QString &url) const override { runs << QStringLiteral("browser ") + url; }

    mutable QStringList runs;
};


} // namespace

class TitleDownloadsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void filmLinkCopiedAndHandedOver();
    void seriesPackCopiedAndQueued();
    void failedLoadKeepsThePreviousTab_data();
    void failedLoadKeepsThePreviousTab();

private:
    void signIn() { QVERIFY(signInAs(m_rig->service, kUser)); }
    std::unique_ptr<TestView> showDownloads(qint64 id);
    void press(TestView &view, QQuickItem *control);
    ContentDetailProvider *providerOf(const TestView &view) const
    {
        QQuickItem *page = view.find("page");
        return page ? page->property("provider").value<ContentDetailProvider *>() : nullptr;
    }

    std::unique_ptr<AppRig> m_rig;
    std::shared_ptr<RecordingPlatform> m_idm;
};

void TitleDownloadsViewTest::initTestCase()
{
    m_rig = std::make_unique<AppRig>();
}

void TitleDownloadsViewTest::init()
{
    ShellProvider::instance().resetToInitialState();
    ProfileProvider::instance().clearProfileState();
    ToastUtils::instance().reset();
    m_idm = std::make_shared<RecordingPlatform>();
    IdmUtils::setPlatform(m_idm);
    QGuiApplication::clipboard()->clear();
    signIn();
}

void TitleDownloadsViewTest::cleanup()
{
    IdmUtils::setPlatform(nullptr);
    FocusNavigator::instance().detach();
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
    // Routes a test replaced come back for the next one.
    m_rig.reset();
    m_rig = std::make_unique<AppRig>();
}


void TitleDownloadsViewTest::press(TestView &view, QQuickItem *control)
{
    QVERIFY(control);
    control->forceActiveFocus();
    QVERIFY(control->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Return);
}

// The title page with its downloads tab chosen by keyboard.
std::unique_ptr<TestView> TitleDownloadsViewTest::showDownloads(qint64 id)
{
    auto view = std::make_unique<TestView>(downloadsScene(id), QSize(1280, 900));
    if (!view->ready())
        return view;
    FocusNavigator::instance().attach(&view->view);
    if (!QTest::qWaitFor([&] { return view->find("tab_downloads"); }, 10000))
        return view;
    press(*view, view->find("tab_downloads"));
    return view;
}

void TitleDownloadsViewTest::filmLinkCopiedAndHandedOver()
{
    auto view = showDownloads(sampleTitles::film);
    QVERIFY(view->ready());
    QTRY_VERIFY_WITH_TIMEOUT(view->find("downloadRow") && view->find("downloadRow")->isVisible(), 10000);
    ContentDetailProvider *provider = providerOf(*view);
    QVERIFY(provider && !provider->movieLinks().isEmpty());
    const QString url = provider->movieLinks().first().url;
    QQuickItem *row = view->find("downloadRow");
    const FocusGraph graph = exploreFocus(view->view, QStringLiteral("downloads tab, film rows"));
    QVERIFY2(graph.clean(), qPrintable(graph.report()));

    press(*view, findUnder(row, "copyLink"));
    QCOMPARE(QGuiApplication::clipboard()->text(), url);
    QCOMPARE(ToastUtils::instance().message(), QStringLiteral("لینک کپی شد"));

    press(*view, findUnder(row, "idmButton"));
    QTRY_COMPARE(m_idm->runs, QStringList{kIdm + " /d " + url});
    QTRY_COMPARE(ToastUtils::instance().message(), QStringLiteral("Link sent to IDM"));
}

void TitleDownloadsViewTest::seriesPackCopiedAndQueued()
{
    auto view = showDownloads(sampleTitles::series);
    QVERIFY(view->ready());
    QTRY_VERIFY_WITH_TIMEOUT(view->find("season0") && view->find("season0")->isVisible(), 10000);
    ContentDetailProvider *provider = providerOf(*view);
    QVERIFY(provider && !provider->seasonLinks().isEmpty());

    // Collapsed at first: the season, then its first pack, opened by keyboard.
    QQuickItem *season = view->find("season0");
    QCOMPARE(season->property("expanded").toBool(), false);
    press(*view, findUnder(season, "accordionHeader"));
    QTRY_VERIFY(view->find("pack0_0") && view->find("pack0_0")->isVisible());
    QQuickItem *pack = view->find("pack0_0");
    press(*view, findUnder(pack, "accordionHeader"));
    QTRY_COMPARE(pack->property("expanded").toBool(), true);

    const FocusGraph graph = exploreFocus(view->view, QStringLiteral("downloads tab, season and pack open"));
    QVERIFY2(graph.clean(), qPrintable(graph.report()));

    QStringList links;
    for (const DownloadLink &link : provider->seasonLinks().first().packs.first().episodes)
        links << link.url;
    QCOMPARE(links.size(), 3);

    press(*view, findUnder(pack, "copyAll"));
    QCOMPARE(QGuiApplication::clipboard()->text(), links.join('\n'));
    QCOMPARE(ToastUtils::instance().message(), QStringLiteral("تمامی لینک‌های این کیفیت کپی شدند"));

    press(*view, findUnder(pack, "queueAll"));
    QStringList expected;
    for (const QString &link : links)
        expected << kIdm + " /d " + link + " /a /n";
    QTRY_COMPARE(m_idm->runs, expected);
    QTRY_COMPARE(ToastUtils::instance().message(), QStringLiteral("3 items added to IDM queue."));
}

void TitleDownloadsViewTest::failedLoadKeepsThePreviousTab_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::newRow("plan refused: buy") << "BUY_PLAN" << "برای دانلود اشتراک تهیه کنید." << "خرید اشتراک ویژه";
    QTest::newRow("busy: retry") << "RETRY_LATER" << "سرور مشغول است." << "تلاش دوباره";
}

// A failed first load leaves the tab that was chosen, without a word, and
// choosing the tab again asks nothing; a purchase loads the links again. A
// reload that fails while the tab is open shows the panel that tells why.
void TitleDownloadsViewTest::failedLoadKeepsThePreviousTab()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QString, button);
    const auto refuse = std::make_shared<bool>(true);
    const auto asked = std::make_shared<int>(0);
    m_rig->service.route("GET", "/content/{id}/downloads", [refuse, asked, action, text](const Call &) {
        ++*asked;
        if (*refuse)
            return Reply::failure(action == "BUY_PLAN" ? 403 : 503, "lv_refused", text, action);
        return Reply::ok(QJsonObject{{"type", "movie"}, {"versions", QJsonArray{QJsonObject{
            {"type", "dubbed"}, {"label", "دوبله فارسی"}, {"files", QJsonArray{QJsonObject{
                {"quality", "1080p"}, {"url", "https://dl.test/film.mkv"}, {"size", "2 GB"}}}}}}}});
    }, Access::SignedIn);
    const auto onSpecs = [](const TestView &view) {
        QQuickItem *specs = view.find("specsTab");
        QQuickItem *downloads = view.find("downloadsTab");
        return specs && specs->isVisible() && view.find("tab_specs")->property("selected").toBool()
            && !view.find("tab_downloads")->property("selected").toBool() && (!downloads || !downloads->isVisible());
    };

    auto view = showDownloads(sampleTitles::film);
    QVERIFY(view->ready());
    ContentDetailProvider *provider = providerOf(*view);
    QVERIFY(provider);
    QTRY_VERIFY_WITH_TIMEOUT(provider->downloadsLoaded() && !provider->isLoadingDownloads(), 10000);
    QTest::qWait(400); // the tabs' cross-fade, had one started
    QVERIFY(onSpecs(*view));
    QCOMPARE(ToastUtils::instance().message(), QString());
    QCOMPARE(*asked, 1);
    press(*view, view->find("tab_downloads"));
    QTest::qWait(400);
    QVERIFY(onSpecs(*view));
    QCOMPARE(*asked, 1);

    // A completed purchase loads the links again; now the tab opens on them.
    *refuse = false;
    PaymentEvents::notifyCompleted(Purchase{});
    QTRY_VERIFY_WITH_TIMEOUT(*asked == 2 && provider->downloadsAvailable() && !provider->isLoadingDownloads(), 10000);
    QVERIFY(onSpecs(*view));
    press(*view, view->find("tab_downloads"));
    QTRY_VERIFY_WITH_TIMEOUT(view->find("downloadRow") && view->find("downloadRow")->isVisible(), 10000);
    QCOMPARE(*asked, 2);

    // The next purchase's reload fails while the tab is open: the panel.
    *refuse = true;
    PaymentEvents::notifyCompleted(Purchase{});
    QTRY_VERIFY_WITH_TIMEOUT(view->find("downloadsInfo") && view->find("downloadsInfo")->isVisible(), 10000);
    QCOMPARE(view->find("downloadsInfoText")->property("text").toString(), text);
    QQuickItem *actionButton = view->find("downloadsAction");
    QVERIFY(actionButton->isVisible());
    QCOMPARE(actionButton->property("label").toString(), button);
    QVERIFY(!view->find("downloadRow")->isVisible());
    const FocusGraph graph = exploreFocus(view->view, QStringLiteral("downloads tab, ") + QTest::currentDataTag());
    QVERIFY2(graph.clean(), qPrintable(graph.report()));

    *refuse = false;
    press(*view, actionButton);
    if (action == "BUY_PLAN") {
        QTRY_COMPARE(ShellProvider::instance().currentRouteName(), QString("subscription"));
        return;
    }
    // The retry loads again: the row replaces the panel.
    QTRY_VERIFY_WITH_TIMEOUT(view->find("downloadRow") && view->find("downloadRow")->isVisible(), 10000);
    QVERIFY(!view->find("downloadsInfo")->isVisible());
    QCOMPARE(provider->movieLinks().size(), 1);
    // The focus went with the panel's button: it comes to the row.
    QTRY_COMPARE(view->view.activeFocusItem(), findUnder(view->find("downloadRow"), "copyLink"));
}

QTEST_MAIN(TitleDownloadsViewTest)
#include "tst_title_downloads_view.moc"
