#include "main/static_qml_modules.h"
#include "main/journey_log.h"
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

QTEST_MAIN(JourneyLogTest)
#include "tst_app_journey_log.moc"
