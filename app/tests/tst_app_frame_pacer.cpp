// Frames are held to the display's rate only where swaps do not wait for it.
#include "utils/frame_pacer.h"

#include <QTest>

#include <limits>

using namespace std::chrono_literals;
using lv::FramePacer::needsPacing;
using lv::FramePacer::waitAfterSwap;

// Each check is a pure function of its arguments, fed from a table by the matching _data slot. The
// interval under test is 16 ms throughout, so the expected waits and intervals can be worked out
// by hand.
class FramePacerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pacing depends on both columns. A software renderer's name turns it on, but a platform that
    // puts nothing on a screen turns it off again: llvmpipe is paced on xcb and not on offscreen.
    void whereToPace_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("paced");
        QTest::newRow("Mesa's llvmpipe on X") << "xcb" << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("Mesa's softpipe on Wayland") << "wayland" << QByteArray("softpipe") << true;
        QTest::newRow("Windows' software OpenGL") << "windows" << QByteArray("Software Rasterizer") << true;
        QTest::newRow("the classic swrast") << "xcb" << QByteArray("Mesa X11 swrast") << true;
        QTest::newRow("a GPU's driver syncs itself") << "xcb" << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")
                                                    << false;
        QTest::newRow("an off-screen platform shows nothing") << "offscreen" << QByteArray("llvmpipe") << false;
        QTest::newRow("nor does the minimal one") << "minimal" << QByteArray("llvmpipe") << false;
        // An empty name matches no software renderer, so an unknown driver is left unpaced.
        QTest::newRow("no renderer name") << "xcb" << QByteArray() << false;
    }
    void whereToPace()
    {
        QFETCH(QString, platform);
        QFETCH(QByteArray, renderer);
        QFETCH(bool, paced);
        QCOMPARE(needsPacing(platform, renderer), paced);
    }

    // The wait is the interval less the time since the last swap, held between zero and one
    // interval: 16 - 4 = 12 ms, while 16 - 40 gives 0 and not -24.
    void waitTakesUpTheRestOfTheInterval_data()
    {
        QTest::addColumn<qint64>("sinceMs");
        QTest::addColumn<qint64>("waitMs");
        QTest::newRow("a quick frame waits the rest") << qint64(4) << qint64(12);
        QTest::newRow("right after the last swap, a whole interval") << qint64(0) << qint64(16);
        QTest::newRow("a frame that took the interval goes at once") << qint64(16) << qint64(0);
        QTest::newRow("a slow frame is not held back further") << qint64(40) << qint64(0);
        // Plain subtraction would give 16 + 5 = 21 ms here, longer than a whole interval.
        QTest::newRow("a clock that went back waits nothing") << qint64(-5) << qint64(0);
    }
    void waitTakesUpTheRestOfTheInterval()
    {
        QFETCH(qint64, sinceMs);
        QFETCH(qint64, waitMs);
        QCOMPARE(waitAfterSwap(std::chrono::milliseconds(sinceMs), 16ms), std::chrono::milliseconds(waitMs));
    }

    // Ambient motion alone, with the user away, is drawn at half the rate.
    void ambientMotionHalvesTheRate_data()
    {
        QTest::addColumn<bool>("ambient");
        QTest::addColumn<qint64>("sinceInputMs");
        QTest::addColumn<qint64>("intervalMs");
        QTest::newRow("a slide moving by itself, nobody at the keys") << true << qint64(5000) << qint64(32);
        QTest::newRow("the user just pressed a key") << true << qint64(200) << qint64(16);
        // The quiet time is inclusive: exactly 1000 ms without input already doubles the interval
        // to 32 ms.
        QTest::newRow("right at the quiet time") << true << qint64(1000) << qint64(32);
        QTest::newRow("motion the user caused") << false << qint64(5000) << qint64(16);
        // About 4.6e12 ms, which is half the qint64 range once converted to nanoseconds, so the
        // conversion does not overflow.
        QTest::newRow("no input ever (a clock's start)") << true << std::numeric_limits<qint64>::max() / 2'000'000
                                                        << qint64(32);
    }
    void ambientMotionHalvesTheRate()
    {
        QFETCH(bool, ambient);
        QFETCH(qint64, sinceInputMs);
        QFETCH(qint64, intervalMs);
        // Both conditions must hold for the slower rate: 5000 ms of quiet with ambient false still
        // yields 16 ms.
        QCOMPARE(lv::FramePacer::frameInterval(16ms, ambient, std::chrono::milliseconds(sinceInputMs)),
                 std::chrono::milliseconds(intervalMs));
    }
};

QTEST_GUILESS_MAIN(FramePacerTest)
#include "tst_app_frame_pacer.moc"
