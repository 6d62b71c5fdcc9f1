// The application-wide holders: made on first use, in the root application's
// order, one instance shared by C++ and QML.
#include "main/static_qml_modules.h"
#include "features/auth/auth_provider.h"
#include "features/home/home_provider.h"
#include "features/notifications/notification_provider.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_provider.h"
#include "features/watchlist/watchlist_provider.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

using namespace lv;
using Holder = GlobalProviders::Holder;

class GlobalProvidersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theRootApplicationsOrder();
    void madeOnFirstUseOnce();
    void qmlSeesTheSameHolders();
    void aHolderThatCannotBeMadeIsAQmlError();
};

void GlobalProvidersTest::theRootApplicationsOrder()
{
    QCOMPARE(GlobalProviders::list(),
             (QList<Holder>{Holder::AuthProvider, Holder::ProfileProvider, Holder::PaymentController,
                            Holder::HomeProvider, Holder::ArchiveProvider, Holder::WatchlistProvider,
                            Holder::NotificationProvider, Holder::ShellProvider}));
}

void GlobalProvidersTest::madeOnFirstUseOnce()
{
    QVERIFY(!GlobalProviders::existing<WatchlistProvider>());
    QVERIFY(!GlobalProviders::existing<ProfileProvider>());
    // The watchlist is made with the profile holder the rest of the application reads.
    WatchlistProvider &watchlist = WatchlistProvider::instance();
    QVERIFY(GlobalProviders::existing<ProfileProvider>());
    QCOMPARE(watchlist.profile(), &ProfileProvider::instance());
    QCOMPARE(&WatchlistProvider::instance(), &watchlist);
    QCOMPARE(GlobalProviders::existing<WatchlistProvider>(), &watchlist);
    QVERIFY(!GlobalProviders::existing<HomeProvider>()); // nobody asked for it
}

void GlobalProvidersTest::qmlSeesTheSameHolders()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Lumivor\nimport Lumivor.Browse\nQtObject {\n"
                      "    property QtObject shell: ShellProvider\n"
                      "    property QtObject notifications: NotificationProvider\n}\n",
                      QUrl(QStringLiteral("qrc:/Scene.qml")));
    std::unique_ptr<QObject> scene(component.create());
    QVERIFY2(scene, qPrintable(component.errorString()));
    QCOMPARE(scene->property("shell").value<QObject *>(), &ShellProvider::instance());
    QCOMPARE(scene->property("notifications").value<QObject *>(), GlobalProviders::existing<NotificationProvider>());
    QVERIFY(GlobalProviders::existing<NotificationProvider>());
}

// Before the core started the sign-in holder cannot be made: a scene that
// reads it finds no such singleton, and the program goes on (an exception
// through the engine would abort it). The frame's views are shown so in their
// own tests.
void GlobalProvidersTest::aHolderThatCannotBeMadeIsAQmlError()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Lumivor\nQtObject {\n"
                      "    property string name: AuthProvider.displayName\n}\n",
                      QUrl(QStringLiteral("qrc:/Scene.qml")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AuthProvider is not defined|Lv.start\\(\\) has not completed"));
    std::unique_ptr<QObject> scene(component.create());
    QVERIFY2(scene, qPrintable(component.errorString()));
    QCOMPARE(scene->property("name").toString(), QString());
    QVERIFY(!GlobalProviders::existing<AuthProvider>());
}

QTEST_GUILESS_MAIN(GlobalProvidersTest)
#include "tst_app_global_providers.moc"
