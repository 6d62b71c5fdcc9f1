// The easy-login QR code read back from its picture by a phone-camera decoder
// (zbarimg), at the sizes the form draws it and larger.
#include "features/auth/qr_code_item.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace lv;

class QrCodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesBack_data();
    void decodesBack();
    void quietZoneAndWholePixels();
};

void QrCodeTest::decodesBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixels");
    const QString url = "https://lv.example/activate?code=7KQ2MX";
    QTest::newRow("form size") << url << 180;
    QTest::newRow("twice on a high-density screen") << url << 360;
    QTest::newRow("an odd size") << url << 233;
    QTest::newRow("long url") << "https://lv.example/activate?code=AB12CD&ticket=" + QString(120, 'x') << 300;
}

void QrCodeTest::decodesBack()
{
    QFETCH(QString, text);
    QFETCH(int, pixels);
    QTemporaryDir dir;
    const QString file = dir.filePath("code.png");
    QVERIFY(QrCodeItem::render(text, pixels).save(file));
    QProcess zbar;
    zbar.start("zbarimg", {"--quiet", "--raw", file});
    QVERIFY(zbar.waitForFinished(10000));
    QCOMPARE(zbar.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), text);
}

void QrCodeTest::quietZoneAndWholePixels()
{
    const QrMatrix matrix = QrMatrix::encode("https://lv.example/activate?code=7KQ2MX");
    QVERIFY(!matrix.isEmpty());
    const int modules = matrix.size + 2 * QrCodeItem::kQuietZone;
    const int pixels = modules * 5;
    const QImage image = QrCodeItem::render("https://lv.example/activate?code=7KQ2MX", pixels);
    // Four light modules all round; only black and white, no blurred edges.
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            QVERIFY(p == 0xFFFFFF || p == 0);
            const bool inQuiet = x < 20 || y < 20 || x >= pixels - 20 || y >= pixels - 20;
            if (inQuiet)
                QCOMPARE(p, QRgb(0xFFFFFF));
        }
    // The finder pattern's corner module is dark and exactly 5 px.
    QCOMPARE(image.pixel(20, 20) & 0xFFFFFF, QRgb(0));
    QCOMPARE(image.pixel(24, 24) & 0xFFFFFF, QRgb(0));
    QVERIFY(QrMatrix::encode("").isEmpty());
}

QTEST_MAIN(QrCodeTest)
#include "tst_account_qr_code.moc"
