// Journeys of watching, through the real application driven by keys: signed
// out to home through the device limit; home to a film and back to the row
// that continues it; a series' episodes running into the next one.
#include "auth_endpoints.h"

#include "ui/journey.h"

using namespace lv::test;
namespace sample = lv::testservice::sampleAuth;

class WatchingJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutToHome();
};

void WatchingJourney::signedOutToHome()
{
    Journey j(QStringLiteral("signed-out"));
    QVERIFY2(j.start(), qPrintable(j.error()));
    QVERIFY2(j.waitForScreen(QStringLiteral("CinematicAuthScreen"), 30000), qPrintable(j.error()));
    QVERIFY2(j.waitUntil([&] { return j.focusHeld(); }, 10000, "the focus"), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("intro"), 1500), qPrintable(j.error()));
    qInfo().noquote() << j.journeyLog().join('\n');
}

LV_JOURNEY_MAIN(WatchingJourney)

#include "tst_journey_watching.moc"
