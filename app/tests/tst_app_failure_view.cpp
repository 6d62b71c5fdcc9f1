// The start-up failure screen in the real application window: summary, copy,
// retry by keyboard, the busy state, and a successful retry.
#include "main/static_qml_modules.h"
#include "core/lv/injector.h"
#include "main/app_boot.h"
#include "utils/app_fonts.h"

#include "ui/app_rig.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>


using namespace lv;
using namespace lv::test;

namespace {

// Lets a test decide when a boot attempt ends, and how.
class Gate : public QObject
{
    Q_OBJECT
public:
    std::optional<BootError> outcome;
    int attempts = 0;
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, name))
            return found;
    return nullptr;
}

} // namespace

class FailureViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void failureScreen();
    void retryUntilItWorks();

private:
    QQuickItem *find(const QString &name) const
    {
        QQuickWindow *window = Injector::window(*m_engine);
        return window ? findIn(window->contentItem(), name) : nullptr;
    }

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<AppBoot> m_boot;
    Gate m_gate;
};

void FailureViewTest::initTestCase()
{
    registerAppFonts();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    m_rig = std::make_unique<AppRig>(); // the core a successful retry finds
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath("qrc:/");
    m_boot = std::make_unique<AppBoot>(*m_engine);
    m_engine->rootContext()->setContextProperty("appBoot", m_boot.get());
    m_boot->setSteps([this]() -> QCoro::Task<std::optional<BootError>> {
        ++m_gate.attempts;
        if (m_gate.attempts > 1) // the first attempt fails at once
            co_await qCoro(&m_gate, &Gate::opened);
        co_return m_gate.outcome;
    });
}

void FailureViewTest::failureScreen()
{
    // Line breaks and runs of blanks fold into single blanks.
    m_gate.outcome = BootError{"StateError", "Missing build settings:\n   LV_CONFIG_URLS / LV_API_FALLBACKS."};
    QSignalSpy roots(m_boot.get(), &AppBoot::rootChanged);
    QCoro::waitFor(m_boot->boot());
    QCOMPARE(roots.size(), 1);
    QCOMPARE(roots.at(0).at(0).toString(), QString("StartupFailureApp.qml"));

    QQuickWindow *window = Injector::window(*m_engine);
    QVERIFY(window && window->isVisible());
    QVERIFY(window->flags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window->minimumSize(), QSize(950, 650));
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QTRY_VERIFY(find("summary"));
    const QString summary = "StateError: Missing build settings: LV_CONFIG_URLS / LV_API_FALLBACKS.";
    QCOMPARE(find("summary")->property("text").toString(), summary);
    QTRY_VERIFY(find("retryButton")->hasActiveFocus());

    // A click on the summary box copies the whole summary.
    QGuiApplication::clipboard()->clear();
    QQuickItem *box = find("summaryBox");
    QTest::mouseClick(window, Qt::LeftButton, {}, box->mapToScene(box->boundingRect().center()).toPoint());
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), summary);
}

void FailureViewTest::retryUntilItWorks()
{
    QQuickWindow *window = Injector::window(*m_engine);
    QTRY_VERIFY(find("retryButton") && find("retryButton")->hasActiveFocus());
    QQuickItem *button = find("retryButton");

    // Enter on the focused button retries; while it runs the button is busy.
    m_gate.outcome = BootError{"CoreServicesError", "the second attempt failed"};
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(m_boot->busy());
    QCOMPARE(m_gate.attempts, 2);
    QVERIFY(!button->isEnabled());
    QVERIFY(find("retryBusy")->isVisible()); // a progress ring instead of the icon
    QTest::keyClick(window, Qt::Key_Return); // ignored while busy
    QCOMPARE(m_gate.attempts, 2);
    m_gate.open();
    QTRY_VERIFY(!m_boot->busy());
    // The same screen shows the new error.
    QTRY_COMPARE(find("summary")->property("text").toString(), QString("CoreServicesError: the second attempt failed"));

    // Select retries as well; this time the boot succeeds and the root application replaces the screen.
    m_gate.outcome.reset();
    QSignalSpy roots(m_boot.get(), &AppBoot::rootChanged);
    QTRY_VERIFY(find("retryButton") && find("retryButton")->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Select);
    QTRY_COMPARE(m_gate.attempts, 3);
    m_gate.open();
    QTRY_COMPARE(roots.size(), 1);
    QCOMPARE(roots.at(0).at(0).toString(), QString("LumivorApp.qml"));
    QTRY_VERIFY(find("splashScreen"));
    QVERIFY(!find("retryButton"));
}

QTEST_MAIN(FailureViewTest)
#include "tst_app_failure_view.moc"
