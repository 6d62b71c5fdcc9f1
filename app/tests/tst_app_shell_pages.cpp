// The shell's page navigator with real page views: pushed pages and plain
// routes, where the focus lands, the page area's edges, the back button through
// the focus navigator, and page-scoped holders living and dying with their page.
#include "main/static_qml_modules.h"
#include "core/input/focus_navigator.h"
#include "features/shell/shell_navigator.h"
#include "features/shell/shell_page_scope.h"
#include "features/shell/shell_provider.h"
#include "features/shell/shell_routes.h"

#include "ui/test_view.h"

#include <QTemporaryDir>

using namespace lv;
using namespace lv::test;

namespace {

// What the holders of the test pages went through, in order.
QStringList &holderLog()
{
    static QStringList log;
    return log;
}

class TestHolder : public PageScopedHolder
{
    Q_OBJECT

public:
    using PageScopedHolder::PageScopedHolder;
    void componentComplete() override
    {
        PageScopedHolder::componentComplete();
        holderLog() << QStringLiteral("made %1").arg(pageId());
    }
    ~TestHolder() override { holderLog() << QStringLiteral("gone %1").arg(m_page); }

protected:
    void pageVisibilityChanged(bool visible) override
    {
        m_page = pageId();
        holderLog() << QStringLiteral("%1 %2").arg(visible ? "shown" : "hidden").arg(m_page);
    }
    void disposed() override { holderLog() << QStringLiteral("disposed %1").arg(m_page); }

private:
    qint64 m_page = -1;
};

// A page with two controls in a row and a holder; the plain route has one control.
const char kPage[] = R"(
import QtQuick
import Lumivor
import LvTest
Item {
    objectName: "testPage"
    property var contentId
    property string contentType
    TestHolder { }
    Row {
        anchors.centerIn: parent
        spacing: 20
        FocusableControl { objectName: "first" + contentId; width: 120; height: 40 }
        FocusableControl { objectName: "second" + contentId; width: 120; height: 40 }
    }
}
)";

const char kPlain[] = R"(
import QtQuick
import Lumivor
Item {
    objectName: "worksGrid"
    property var personId
    FocusableControl { objectName: "works" + personId; anchors.centerIn: parent; width: 120; height: 40 }
}
)";

const QByteArray kPagesScene = R"(
import QtQuick
import Lumivor
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    MainShell { anchors.fill: parent }
}
)";

QUrl write(const QTemporaryDir &dir, const QString &name, const char *text)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(text);
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace

class ShellPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void pushedPagesTakeTheFocus();
    void arrowsCrossThePageAreaEdges();
    void plainRoutesAndTheBackButton();
    void holdersLiveAndDieWithTheirPage();

private:
    QQuickItem *find(const QString &name) const { return m_view->find(qPrintable(name)); }
    QQuickItem *focused() const { return m_view->view.activeFocusItem(); }
    void backButton()
    {
        QTest::mousePress(&m_view->view, Qt::BackButton, {}, QPoint(600, 400));
        QTest::mouseRelease(&m_view->view, Qt::BackButton, {}, QPoint(600, 400));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TestView> m_view;
};

void ShellPagesTest::initTestCase()
{
    qmlRegisterType<TestHolder>("LvTest", 1, 0, "TestHolder");
    ShellRoutes::setRouteUrl(AppRoute::ContentDetail, write(m_dir, "Page.qml", kPage));
    ShellRoutes::setPlainUrl(PlainRoute::PersonWorks, write(m_dir, "Works.qml", kPlain));
    ShellProvider::instance().resetToInitialState();
    m_view = std::make_unique<TestView>(kPagesScene, QSize(1280, 800));
    QVERIFY(m_view->ready());
    // As on the application's window: the navigator takes arrows and the back button.
    FocusNavigator::instance().attach(&m_view->view);
}

void ShellPagesTest::init()
{
    ShellProvider::instance().resetToInitialState();
    QTRY_VERIFY(!find("testPage"));
    holderLog().clear();
}

void ShellPagesTest::cleanupTestCase()
{
    FocusNavigator::instance().detach();
    m_view.reset();
    ShellRoutes::restoreDefaults();
}

void ShellPagesTest::pushedPagesTakeTheFocus()
{
    ShellProvider &shell = ShellProvider::instance();
    shell.openContent(7);
    QTRY_VERIFY(find("first7") && find("first7")->hasActiveFocus());

    // Every push moves it on to the new top page; a pop gives it back below.
    shell.openContent(8);
    QTRY_VERIFY(find("first8") && find("first8")->hasActiveFocus());
    shell.goBack();
    QTRY_VERIFY(find("first7")->hasActiveFocus());

    // A tab change hands it to the chosen tab's page.
    shell.setTabIndex(2);
    QQuickItem *tab = find("mainTab2");
    const auto inTab = [&] {
        for (QQuickItem *item = focused(); item; item = item->parentItem())
            if (item == tab)
                return true;
        return false;
    };
    QTRY_VERIFY(inTab());
}

void ShellPagesTest::arrowsCrossThePageAreaEdges()
{
    ShellProvider::instance().openContent(7);
    QTRY_VERIFY(find("first7") && find("first7")->hasActiveFocus());
    // Arrows look only at what shows: wait for the page's fade-in to begin.
    QQuickItem *page = find(qPrintable("shellPage" + QString::number(ShellProvider::instance().topPageId())));
    QVERIFY(page);
    QTRY_VERIFY(page->opacity() > 0);

    // Right to left: the first control stands at the right, next to the sidebar.
    QTest::keyClick(&m_view->view, Qt::Key_Left);
    QTRY_VERIFY(find("second7")->hasActiveFocus());
    QTest::keyClick(&m_view->view, Qt::Key_Right);
    QTRY_VERIFY(find("first7")->hasActiveFocus());

    // Towards the sidebar it enters the chosen entry, up the header, and the
    // way back finds the page's control again; below the page's last row it stays.
    const auto focusedName = [&] { return focused() ? focused()->objectName() : QString(); };
    struct Case { Qt::Key out; Qt::Key back; const char *lands; };
    for (const Case &c : {Case{Qt::Key_Right, Qt::Key_Left, "navEntry0"}, Case{Qt::Key_Up, Qt::Key_Down, "header"}}) {
        QTest::keyClick(&m_view->view, c.out);
        QTRY_VERIFY2(!find("first7")->hasActiveFocus(), c.lands);
        QVERIFY2(focusedName().startsWith(QLatin1String(c.lands)), qPrintable(focusedName()));
        QTest::keyClick(&m_view->view, c.back);
        QTRY_VERIFY2(find("first7")->hasActiveFocus(), c.lands);
    }
    QTest::keyClick(&m_view->view, Qt::Key_Down);
    QVERIFY(find("first7")->hasActiveFocus());
}

void ShellPagesTest::plainRoutesAndTheBackButton()
{
    ShellProvider &shell = ShellProvider::instance();
    ShellNavigator &navigator = ShellNavigator::instance();
    QVERIFY(!find("headerBack")->isEnabled());

    shell.openContent(7);
    navigator.push(PlainRoute::PersonWorks, {{"personId", 5}});
    QTRY_VERIFY(find("works5") && find("works5")->hasActiveFocus());
    QCOMPARE(shell.history().size(), 2); // a plain route is no page of its own
    QVERIFY(find("headerBack")->isEnabled());

    // The mouse's back button closes the plain route first, then the page.
    backButton();
    QTRY_VERIFY(!find("works5"));
    QCOMPARE(shell.history().size(), 2);
    QTRY_VERIFY(find("first7")->hasActiveFocus());
    backButton();
    QCOMPARE(shell.history().size(), 1);

    // A plain route goes with its page, also when a tab change drops the page.
    shell.openContent(9);
    navigator.push(PlainRoute::PersonWorks, {{"personId", 6}});
    QTRY_VERIFY(find("works6"));
    shell.setTabIndex(0);
    QVERIFY(navigator.plainRoutes().isEmpty());
    QTRY_VERIFY(!find("works6"));
    QVERIFY(!find("headerBack")->isEnabled());
}

void ShellPagesTest::holdersLiveAndDieWithTheirPage()
{
    ShellProvider &shell = ShellProvider::instance();
    shell.openContent(7);
    const qint64 first = shell.topPageId();
    QTRY_COMPARE(holderLog().join(", "), QString("made %1, shown %1").arg(first));

    // Covered by a second page: the first holder hears it and stays.
    shell.openContent(8);
    const qint64 second = shell.topPageId();
    QTRY_VERIFY(holderLog().contains(QString("shown %1").arg(second)));
    QVERIFY(holderLog().contains(QString("hidden %1").arg(first)));
    QVERIFY(!holderLog().contains(QString("disposed %1").arg(first)));

    // Dropping the page disposes its holder before the holder itself goes.
    holderLog().clear();
    shell.goBack();
    QTRY_VERIFY(holderLog().contains(QString("gone %1").arg(second)));
    const qsizetype disposed = holderLog().indexOf(QString("disposed %1").arg(second));
    QVERIFY(disposed >= 0);
    QVERIFY(disposed < holderLog().indexOf(QString("gone %1").arg(second)));
    QVERIFY(holderLog().contains(QString("shown %1").arg(first)));
}

QTEST_MAIN(ShellPagesTest)
#include "tst_app_shell_pages.moc"
