/*
 * Feeds actions to openAction and checks where each one ends: as a page on top of the shell, as a
 * URL handed to the opener, or as a URL handed to the confirm callback. The table rows start from
 * the service's JSON and use a shell of their own, while the last test goes through ServerActions
 * and the shared ShellProvider as views do. A recording opener replaces the real one before each
 * test, so links land in m_opened and no browser starts.
 */
#include "features/shell/shell_provider.h"
#include "main/composition.h"
#include "utils/external_url.h"
#include "utils/open_action.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace lv;

namespace {

// Flattens the top page to one comparable string: the route name, then a marked part for each
// value that is set, as in "contentDetail c42 tmovies" or "topic snoir". An unset value adds
// nothing, so an unexpected one makes the comparison fail.
QString describeTop(const ShellProvider &shell)
{
    const ShellSnapshot &top = shell.topPage();
    QString text = routeName(top.route);
    if (top.contentId)
        text += " c" + QString::number(*top.contentId);
    if (top.contentType)
        text += " t" + *top.contentType;
    if (top.topicSlug)
        text += " s" + *top.topicSlug;
    // QJsonObject keeps its keys sorted, so scope, title, sort, order print as order, scope, sort,
    // title, and the expected strings must list them that way.
    if (top.searchFilters)
        text += " " + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(*top.searchFilters))
                                            .toJson(QJsonDocument::Compact));
    return text;
}

} // namespace

class OpenActionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void actions_data();
    void actions();
    void onlyWebLinksLeave_data();
    void onlyWebLinksLeave();
    void viewsPassTheServiceJson();

private:
    QStringList m_opened;
};

void OpenActionTest::init()
{
    m_opened.clear();
    // QTest runs init() before every data row, so each row starts with an empty list. The lambda
    // holds this, so it must not be called once the test object is gone.
    ExternalUrl::setOpener([this](const QUrl &url) { m_opened << url.toString(); });
}

void OpenActionTest::actions_data()
{
    QTest::addColumn<QString>("json"); // the action as the service sends it
    QTest::addColumn<bool>("withConfirm");
    QTest::addColumn<QString>("top");       // the shell's top page afterwards
    QTest::addColumn<QString>("opened");    // what reached the browser
    QTest::addColumn<QString>("confirmed"); // what the confirm callback got

    // The JSON carries only the id; the "movies" type in the expected page is filled in on the
    // way.
    QTest::newRow("content") << R"({"type":"content","content_id":42})" << false << "contentDetail c42 tmovies" << ""
                             << "";
    QTest::newRow("content without an id") << R"({"type":"content"})" << false << "home" << "" << "";
    QTest::newRow("topic") << R"({"type":"topic","topic_slug":"noir"})" << false << "topic snoir" << "" << "";
    QTest::newRow("topic without a slug") << R"({"type":"topic"})" << false << "home" << "" << "";
    QTest::newRow("archive with sort and order")
        << R"({"type":"archive","archive":{"scope":"movies","title":"فیلم","sort":"year","order":"desc"}})" << false
        << R"(search {"order":"desc","scope":"movies","sort":"year","title":"فیلم"})" << "" << "";
    QTest::newRow("archive free only")
        << R"({"type":"archive","archive":{"scope":"series","title":"رایگان","free_only":true}})" << false
        << R"(search {"free_only":true,"scope":"series","title":"رایگان"})" << "" << "";
    QTest::newRow("archive not free only leaves the key out")
        << R"({"type":"archive","archive":{"scope":"series","title":"همه","free_only":false}})" << false
        << R"(search {"scope":"series","title":"همه"})" << "" << "";
    QTest::newRow("archive without a link") << R"({"type":"archive"})" << false << "home" << "" << "";
    QTest::newRow("url to the browser") << R"({"type":"url","url":"https://example.com/a?b=1"})" << false << "home"
                                        << "https://example.com/a?b=1" << "";
    QTest::newRow("url with confirm never opens itself")
        << R"({"type":"url","url":"https://example.com/a"})" << true << "home" << "" << "https://example.com/a";
    QTest::newRow("empty url") << R"({"type":"url","url":""})" << false << "home" << "" << "";
    QTest::newRow("url without url") << R"({"type":"url"})" << true << "home" << "" << "";
    // The id and the URL are there as bait: going by the fields present instead of the type would
    // change the page or open the link.
    QTest::newRow("none") << R"({"type":"none","content_id":42,"url":"https://example.com"})" << false << "home"
                          << "" << "";
    QTest::newRow("the type decides: a content id on a topic action")
        << R"({"type":"topic","content_id":42})" << false << "home" << "" << "";
}

void OpenActionTest::actions()
{
    QFETCH(QString, json);
    QFETCH(bool, withConfirm);
    QFETCH(QString, top);
    QFETCH(QString, opened);
    QFETCH(QString, confirmed);

    // A new shell for each row starts at home, so "home" in the top column means that nothing
    // navigated.
    ShellProvider shell(nullptr);
    // Mistyped JSON in a row gives an empty object here, not a parse error.
    const LvAction action = LvAction::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
    QStringList asked;
    std::optional<ConfirmUrl> confirm;
    if (withConfirm)
        confirm = [&asked](const QString &url) { asked << url; };
    const ActionTargets targets = shellActionTargets(shell);
    openAction(action, confirm, &targets);

    QCOMPARE(describeTop(shell), top);
    // An empty list joins to "", which matches an empty column; a second URL would add a space and
    // fail.
    QCOMPARE(m_opened.join(" "), opened);
    QCOMPARE(asked.join(" "), confirmed);
}

void OpenActionTest::onlyWebLinksLeave_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("leaves");

    QTest::newRow("https") << "https://lumivor.example/pay" << true;
    QTest::newRow("http") << "http://lumivor.example" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://lumivor.example" << true;
    QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("custom scheme") << "ms-settings:privacy" << false;
    QTest::newRow("no scheme") << "lumivor.example/pay" << false;
    QTest::newRow("no host") << "https:///pay" << false;
    // Parsed as a URL, the drive letter reads as the scheme "c".
    QTest::newRow("a Windows path") << "C:/Users/x/run.bat" << false;
}

void OpenActionTest::onlyWebLinksLeave()
{
    QFETCH(QString, url);
    QFETCH(bool, leaves);

    LvAction action;
    action.type = ActionType::url;
    action.url = url;
    QStringList asked;
    // ignoreMessage also fails the test if the message never comes, so it checks that the refusal
    // is logged. Each call covers one message, hence the repeat before the second openAction.
    if (!leaves)
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Ignored a link that is not http(s): " + url));
    openAction(action, std::nullopt, nullptr);
    QCOMPARE(m_opened.size(), leaves ? 1 : 0);

    // Nor is the user asked about a link that cannot be opened.
    if (!leaves)
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Ignored a link that is not http(s): " + url));
    openAction(action, [&asked](const QString &u) { asked << u; }, nullptr);
    QCOMPARE(asked.size(), leaves ? 1 : 0);
}

void OpenActionTest::viewsPassTheServiceJson()
{
    // This shell is shared by the whole process, so it is reset both before and after the test.
    ShellProvider &shell = ShellProvider::instance();
    shell.resetToInitialState();
    ServerActions::instance().openAction(QVariantMap{{"type", "content"}, {"content_id", 9}});
    QCOMPARE(describeTop(shell), QString("contentDetail c9 tmovies"));

    // A confirm function from QML gets the URL.
    QJSEngine js;
    js.globalObject().setProperty("asked", "");
    const QJSValue confirm = js.evaluate("(function (url) { asked = url })");
    ServerActions::instance().openAction(QVariantMap{{"type", "url"}, {"url", "https://example.com/x"}}, confirm);
    QCOMPARE(js.globalObject().property("asked").toString(), QString("https://example.com/x"));
    QVERIFY(m_opened.isEmpty());

    // An action the reader refuses does nothing.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Ignored an unreadable action: "));
    // The id is text where a number is needed.
    ServerActions::instance().openAction(QVariantMap{{"type", "content"}, {"content_id", "nine"}});
    // Two entries: the start page and content 9. Neither the confirmed URL nor the refused action
    // added one.
    QCOMPARE(shell.history().size(), 2);
    shell.resetToInitialState();
}

QTEST_GUILESS_MAIN(OpenActionTest)
#include "tst_app_open_action.moc"
