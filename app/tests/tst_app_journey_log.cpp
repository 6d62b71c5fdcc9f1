#include "main/static_qml_modules.h"
#include "main/journey_log.h"
#include "main/object_census.h"
#include "ui/test_view.h"

using namespace lv;
using lv::test::TestView;

// The focus line of the journey log names the focused field's text, which a
// log must never carry for a field that hides it.
class JourneyLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void focusLineHidesWhatAFieldHides_data();
    void focusLineHidesWhatAFieldHides();
    void censusCountsEachObjectOnceByType();
};

void JourneyLogTest::focusLineHidesWhatAFieldHides_data()
{
    QTest::addColumn<QString>("echoMode");
    QTest::addColumn<bool>("shown");
    QTest::newRow("normal") << "TextInput.Normal" << true;
    QTest::newRow("password") << "TextInput.Password" << false;
    QTest::newRow("password shown while edited") << "TextInput.PasswordEchoOnEdit" << false;
    QTest::newRow("no echo") << "TextInput.NoEcho" << false;
}

void JourneyLogTest::focusLineHidesWhatAFieldHides()
{
    QFETCH(QString, echoMode);
    QFETCH(bool, shown);
    TestView view(QStringLiteral("import QtQuick\nimport QtQuick.Controls\n"
                                 "TextField { objectName: \"secret\"; text: \"hunter2\"; echoMode: %1 }\n")
                      .arg(echoMode)
                      .toUtf8(),
                  {300, 80});
    QVERIFY(view.ready());
    const QString line = journey::describeFocus(view.root());
    QVERIFY2(line.contains(QLatin1String("name=secret")), qPrintable(line));
    QCOMPARE(line.contains(QLatin1String("hunter2")), shown);
}

// A view's delegates hang from their parent item only, a declared child from
// both trees: each is counted once, under its QML type's own name.
void JourneyLogTest::censusCountsEachObjectOnceByType()
{
    TestView view(QByteArrayLiteral("import QtQuick\n"
                                    "Item {\n"
                                    "    component Card: Item {}\n"
                                    "    Card {}\n"
                                    "    Repeater { model: 3; Card {} }\n"
                                    "}\n"),
                  {100, 100});
    QVERIFY(view.ready());
    const QMap<QString, int> counts = census::countByType({view.root()});
    QCOMPARE(counts.value(QStringLiteral("Card")), 4);
    QCOMPARE(counts.value(QStringLiteral("QQuickRepeater")), 1);
    const QString line = census::line(counts);
    QVERIFY2(line.startsWith(QStringLiteral("census total=")), qPrintable(line));
    QVERIFY2(line.contains(QLatin1String(" Card=4")), qPrintable(line));
}

QTEST_MAIN(JourneyLogTest)
#include "tst_app_journey_log.moc"
