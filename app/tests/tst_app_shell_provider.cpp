/*
 * Checks the shell's navigation state without a window: the page stack, tab indexes, page titles,
 * navigation entries, and the list model that turns the stack into rows. The table tests write
 * each case as a small script; run() turns its steps into provider calls, and describe() and
 * tabs() turn the resulting state back into text for comparison. The signal spy of those tests is
 * attached between the setup and the step, so setup notifications are not counted. Every test
 * function builds its own provider, and each table row gets a new one, so expected strings can
 * name exact page ids.
 */
#include "features/shell/shell_page_model.h"
#include "features/shell/shell_provider.h"
#include "features/shell/shell_routes.h"

#include <QSignalSpy>
#include <QTest>

using namespace lv;

namespace {

// Returns the whole mode name, "main", "profile" or "seasons", not a single letter; the expected
// histories in the tables are spelled with these words.
QString modeLetter(SidebarMode mode)
{
    return sidebarModeName(mode);
}

// "route:mode#id[fields]" per page, root first; fields only when present.
QString describe(const ShellProvider &shell)
{
    // The field order is fixed as c, t, p, s, f, e, and the tables must follow it. The root with
    // title 7 and then person 3 pushed reads "home:main#0 contentDetail:main#1[c7]
    // personDetail:main#2[c7 p3]".
    QStringList pages;
    for (const ShellSnapshot &page : shell.history()) {
        QStringList fields;
        if (page.contentId)
            fields << "c" + QString::number(*page.contentId);
        if (page.contentType)
            fields << "t" + *page.contentType;
        if (page.personId)
            fields << "p" + QString::number(*page.personId);
        if (page.topicSlug)
            fields << "s" + *page.topicSlug;
        // Tests whether filters are present, not whether they hold entries: an empty map would
        // still print a bare "f", which keeps it apart from a plain search.
        if (page.searchFilters) {
            QStringList pairs;
            // The map iterates in key order, so the text does not depend on the order in which the
            // filters were inserted.
            for (auto it = page.searchFilters->begin(); it != page.searchFilters->end(); ++it)
                pairs << it.key() + "=" + it.value().toString();
            fields << "f" + pairs.join(",");
        }
        // The series id is a plain number with 0 for "no series", unlike the optional fields
        // above, so a series with id 0 could not be shown here.
        if (page.currentSeriesId)
            fields << "e" + QString::number(page.currentSeriesId);
        QString text = routeName(page.route) + ":" + modeLetter(page.sidebarMode) + "#" + QString::number(page.id);
        if (!fields.isEmpty())
            text += "[" + fields.join(" ") + "]";
        pages << text;
    }
    return pages.join(" ");
}

// The three indexes are printed together because each sidebar mode keeps its own. A case can thus
// show that changing one leaves the others alone, as in "2/3/0".
QString tabs(const ShellProvider &shell)
{
    return QString("%1/%2/%3").arg(shell.mainTabIndex()).arg(shell.profileTabIndex()).arg(shell.seasonsTabIndex());
}

// Numbers and titles count from 1 while list positions count from 0: seasons(3) gives S1, S2, S3
// with numbers 1, 2, 3. A count of 0 gives an empty list.
QList<QVariantMap> seasons(int count)
{
    QList<QVariantMap> list;
    for (int i = 0; i < count; ++i)
        list << QVariantMap{{"season_title", QString("S%1").arg(i + 1)}, {"number", i + 1}, {"episodes", QVariantList{}}};
    return list;
}

// One operation per step, steps separated by ";": "content 7 [type]", "person 3",
// "topic slug", "search", "filters k=v", "notifications", "subscription",
// "episodes <series> <seasons>", "purchases", "tab i", "profile", "toggle",
// "back", "title id text", "untitle id", "leave", "reset".
void run(ShellProvider &shell, const QString &script)
{
    // Empty parts are skipped, so an empty setup runs no step at all. A misspelled operation ends
    // in qFatal, which stops the program instead of letting the case pass with a step left out.
    for (const QString &step : script.split(';', Qt::SkipEmptyParts)) {
        // Words are split at spaces, so no argument in a script can contain one; page titles used
        // in the tables are single words for this reason.
        const QStringList w = step.trimmed().split(' ', Qt::SkipEmptyParts);
        // value() gives an empty string for a missing word instead of failing an index check, so
        // "person" without a number would open person 0.
        const QString op = w.value(0);
        if (op == "content")
            shell.openContent(w.value(1).toLongLong(),
                              w.size() > 2 ? std::optional<QString>(w.value(2)) : std::nullopt);
        else if (op == "person")
            shell.openPerson(w.value(1).toLongLong());
        else if (op == "topic")
            shell.openTopic(w.value(1));
        else if (op == "search")
            shell.openSearch();
        else if (op == "filters") {
            // Each pair is cut at its first "=", so "genre=2" becomes key genre with the string
            // "2", and a further "=" would stay in the value.
            QVariantMap filters;
            for (const QString &pair : w.mid(1))
                filters.insert(pair.section('=', 0, 0), pair.section('=', 1));
            shell.openSearchWithFilters(filters);
        } else if (op == "notifications")
            shell.openNotifications();
        else if (op == "subscription")
            shell.openSubscription();
        else if (op == "episodes")
            shell.openSeriesEpisodes(w.value(1).toLongLong(), "سریال", "poster.jpg", seasons(w.value(2).toInt()));
        else if (op == "purchases")
            shell.openPurchases();
        else if (op == "tab")
            shell.setTabIndex(w.value(1).toInt());
        else if (op == "profile")
            shell.switchToProfileMenu();
        else if (op == "toggle")
            shell.toggleSidebar();
        else if (op == "back")
            shell.goBack();
        else if (op == "title")
            shell.setPageTitle(w.value(1).toLongLong(), w.value(2));
        else if (op == "untitle")
            shell.setPageTitle(w.value(1).toLongLong(), std::nullopt);
        else if (op == "leave")
            shell.leaveSubscription();
        else if (op == "reset")
            shell.resetToInitialState();
        else
            qFatal("unknown step %s", qPrintable(step));
    }
}

} // namespace

// Qt Test runs these private slots in the order declared and uses a slot ending in _data as the
// row table of the slot named before that suffix.
class ShellProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshProvider();
    void operations_data();
    void operations();
    void pageTitles_data();
    void pageTitles();
    void seasonEntriesAndData();
    void navItemsByMode();
    void tabVisibility();
    void viewOverloads();
    void pageModelKeepsRowsAndFadesDroppedPages();
};

void ShellProviderTest::freshProvider()
{
    ShellProvider shell(nullptr);
    QCOMPARE(describe(shell), QString("home:main#0"));
    QCOMPARE(shell.currentRoute(), AppRoute::Home);
    QCOMPARE(shell.sidebarMode(), SidebarMode::Main);
    QCOMPARE(shell.currentTabIndex(), 0);
    // The title is an optional: a new provider has none, which is different from an empty title.
    QVERIFY(!shell.pageTitle());
    QVERIFY(!shell.isSidebarExpanded());
    QVERIFY(!shell.searchFilters());
    QVERIFY(shell.currentSeasons().isEmpty());
    QCOMPARE(shell.history().first(), ShellSnapshot::root(SidebarMode::Main));
}

void ShellProviderTest::operations_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("tabs"); // main/profile/seasons
    QTest::addColumn<int>("notified"); // by the step alone

    // Shared beginnings of the expected histories. title7 has id 1 built in, so it fits only cases
    // where title 7 is the first page pushed.
    const QString root = "home:main#0";
    const QString title7 = root + " contentDetail:main#1[c7]";

    // Pushes and their duplicate rule.
    QTest::newRow("first push gets id 1") << "" << "content 7" << title7 << "0/0/0" << 1;
    QTest::newRow("same title again") << "content 7" << "content 7" << title7 << "0/0/0" << 0;
    // Only the content id decides whether the top page is repeated. The existing page stays as it
    // is, so the type remains movies although series was asked for.
    QTest::newRow("type takes no part in the duplicate test")
        << "content 7 movies" << "content 7 series" << root + " contentDetail:main#1[c7 tmovies]" << "0/0/0" << 0;
    QTest::newRow("another title pushes") << "content 7" << "content 8"
                                          << title7 + " contentDetail:main#2[c8]" << "0/0/0" << 1;
    // Traces inheritance over two pushes: page 2 takes c7 and tseries from page 1, and page 3
    // takes tseries from page 2 because no type was given. The person belongs to page 2 alone, so
    // p3 is gone on page 3.
    QTest::newRow("absent type inherited, person cleared")
        << "content 7 series; person 3" << "content 8"
        << root + " contentDetail:main#1[c7 tseries] personDetail:main#2[c7 tseries p3] contentDetail:main#3[c8 tseries]"
        << "0/0/0" << 1;
    QTest::newRow("person page keeps the title below")
        << "content 7" << "person 3" << title7 + " personDetail:main#2[c7 p3]" << "0/0/0" << 1;
    QTest::newRow("same person again") << "person 3" << "person 3" << root + " personDetail:main#1[p3]" << "0/0/0"
                                       << 0;
    QTest::newRow("topic") << "" << "topic drama" << root + " topic:main#1[sdrama]" << "0/0/0" << 1;
    QTest::newRow("plain search on plain search") << "search" << "search" << root + " search:main#1" << "0/0/0" << 0;
    // A plain search repeats only a search without filters. On top of a filtered one it is pushed
    // as a new page, and it does not inherit the filters.
    QTest::newRow("plain search on filtered search")
        << "filters genre=1" << "search" << root + " search:main#1[fgenre=1] search:main#2" << "0/0/0" << 1;
    QTest::newRow("other filters on a search page")
        << "search" << "filters genre=2" << root + " search:main#1 search:main#2[fgenre=2]" << "0/0/0" << 1;
    QTest::newRow("same filters again")
        << "filters genre=2" << "filters genre=2" << root + " search:main#1[fgenre=2]" << "0/0/0" << 0;
    QTest::newRow("pages above a filtered search inherit its filters")
        << "filters genre=2" << "content 7" << root + " search:main#1[fgenre=2] contentDetail:main#2[c7 fgenre=2]"
        << "0/0/0" << 1;
    QTest::newRow("notifications on top") << "content 7; notifications" << "notifications"
                                          << title7 + " notifications:main#2[c7]" << "0/0/0" << 0;
    // Only the top page counts as a repeat. With title 7 in between, a second notifications page
    // is pushed as id 3 while the first stays at id 1.
    QTest::newRow("notifications below the top")
        << "notifications; content 7" << "notifications"
        << root + " notifications:main#1 contentDetail:main#2[c7] notifications:main#3[c7]" << "0/0/0" << 1;
    QTest::newRow("subscription on top") << "content 7; subscription" << "subscription"
                                         << title7 + " subscription:main#2[c7]" << "0/0/0" << 0;

    // The seasons mode.
    const QString episodes = root + " seriesEpisodes:seasons#1[e9]";
    // The mode belongs to the page, not to the whole stack: the root below stays "main" and only
    // the episodes page carries "seasons".
    QTest::newRow("episodes enter the seasons mode") << "" << "episodes 9 3" << episodes << "0/0/0" << 1;
    // In the seasons mode "tab 2" sets the third index, giving 0/0/2. The title then covers the
    // page, so the same series is pushed anew, and opening it sets that index back to 0.
    QTest::newRow("episodes start at the first season")
        << "episodes 9 3; tab 2; content 5" << "episodes 9 3"
        << episodes + " contentDetail:main#2[c5 e9] seriesEpisodes:seasons#3[c5 e9]" << "0/0/0" << 1;
    // The title page switches to the main sidebar but still inherits the series id, so e9 shows
    // although the mode is no longer seasons.
    QTest::newRow("a title from episodes shows the main sidebar")
        << "episodes 9 2" << "content 7" << episodes + " contentDetail:main#2[c7 e9]" << "0/0/0" << 1;
    QTest::newRow("a person from episodes keeps seasons")
        << "episodes 9 2" << "person 3" << episodes + " personDetail:seasons#2[p3 e9]" << "0/0/0" << 1;
    QTest::newRow("a topic from episodes keeps seasons")
        << "episodes 9 2" << "topic x" << episodes + " topic:seasons#2[sx e9]" << "0/0/0" << 1;
    QTest::newRow("search from episodes keeps seasons")
        << "episodes 9 2" << "search" << episodes + " search:seasons#2[e9]" << "0/0/0" << 1;
    QTest::newRow("notifications from episodes keep seasons")
        << "episodes 9 2" << "notifications" << episodes + " notifications:seasons#2[e9]" << "0/0/0" << 1;
    // Unlike main and profile tabs, which drop the pushed pages, a season tab must keep the stack:
    // the episodes page it acts on is itself a pushed page.
    QTest::newRow("a season tab keeps the stack") << "episodes 9 2" << "tab 1" << episodes << "0/0/1" << 1;
    QTest::newRow("back from a title returns to the chosen season")
        << "episodes 9 3; tab 2; content 7" << "back" << episodes << "0/0/2" << 1;

    // Tabs and modes.
    QTest::newRow("a main tab drops every pushed page")
        << "content 7; person 3; topic x" << "tab 2" << root << "2/0/0" << 1;
    // Choosing the current tab is not treated as a repeat: one notification is expected although
    // neither the stack nor the index differs afterwards.
    QTest::newRow("the same main tab again still notifies") << "" << "tab 0" << root << "0/0/0" << 1;
    // The root is not replaced by a new page: it keeps id 0 and only its mode changes. The main
    // index stays at 1, so going back can return to that tab.
    QTest::newRow("profile menu") << "tab 1; content 7" << "profile" << "home:profile#0" << "1/0/0" << 1;
    // Going back leaves the profile index at 3, as the "2/3/0" case below shows; entering the
    // profile again must set it to 0.
    QTest::newRow("profile menu starts at the dashboard")
        << "profile; tab 3; back" << "profile" << "home:profile#0" << "0/0/0" << 1;
    QTest::newRow("a profile tab") << "profile; content 7" << "tab 4" << "home:profile#0" << "0/4/0" << 1;
    QTest::newRow("a title from the profile keeps the profile sidebar")
        << "profile" << "content 7" << "home:profile#0 contentDetail:profile#1[c7]" << "0/0/0" << 1;
    // Two notifications are expected when this starts in the main or seasons mode, but only one
    // when the top page is already in the profile mode.
    QTest::newRow("purchases from main") << "content 7" << "purchases" << "home:profile#0" << "0/3/0" << 2;
    QTest::newRow("purchases from a profile page")
        << "profile; tab 1; content 7" << "purchases" << "home:profile#0" << "0/3/0" << 1;
    QTest::newRow("purchases from episodes") << "episodes 9 2" << "purchases" << "home:profile#0" << "0/3/0" << 2;
    QTest::newRow("toggle leaves the stack") << "content 7" << "toggle" << title7 << "0/0/0" << 1;

    // Back.
    QTest::newRow("back pops the top") << "content 7; person 3" << "back" << title7 << "0/0/0" << 1;
    QTest::newRow("back on main tab 3 selects home") << "tab 3" << "back" << root << "0/0/0" << 1;
    QTest::newRow("back on the home tab still notifies") << "" << "back" << root << "0/0/0" << 1;
    // One step back from the profile root leads to main tab 2, not to home; going home would take
    // another step.
    QTest::newRow("back from the profile root returns to the earlier main tab")
        << "tab 2; profile; tab 3" << "back" << root << "2/3/0" << 1;

    // Leaving the subscription after a payment.
    QTest::newRow("leave the subscription page") << "content 7; subscription" << "leave" << title7 << "0/0/0" << 1;
    // Index 2 is the third profile entry, the one for buying a subscription. Leaving it selects
    // the dashboard at index 0 and keeps the profile mode.
    QTest::newRow("leave the buy-subscription tab") << "profile; tab 2" << "leave" << "home:profile#0" << "0/0/0"
                                                    << 1;
    QTest::newRow("leave on another profile tab") << "profile; tab 1" << "leave" << "home:profile#0" << "0/1/0" << 0;
    // The profile index is still 2 here, but a title covers the tab, so leaving must change
    // nothing and send no notification.
    QTest::newRow("leave on a page above the buy-subscription tab")
        << "profile; tab 2; content 7" << "leave" << "home:profile#0 contentDetail:profile#1[c7]" << "0/2/0" << 0;
    // The index is 2 here as well, but in the main mode, where it means another entry; the mode
    // has to be tested along with the index.
    QTest::newRow("leave on a main tab") << "tab 2" << "leave" << root << "2/0/0" << 0;

    // Reset.
    QTest::newRow("reset") << "tab 2; profile; tab 4; content 7; toggle" << "reset" << root << "0/0/0" << 1;
    // The setup uses ids 1 to 3, and the reset does not restart the count, so the next page gets
    // 4. An id therefore never stands for two different pushed pages of one provider.
    QTest::newRow("ids continue after a reset")
        << "content 1; content 2; content 3; reset" << "content 9" << root + " contentDetail:main#4[c9]" << "0/0/0"
        << 1;
}

void ShellProviderTest::operations()
{
    QFETCH(QString, setup);
    QFETCH(QString, step);
    QFETCH(QString, history);
    QFETCH(QString, tabs);
    QFETCH(int, notified);

    ShellProvider shell(nullptr);
    run(shell, setup);
    QSignalSpy changed(&shell, &ShellProvider::changed);
    run(shell, step);
    QCOMPARE(describe(shell), history);
    // The fetched variable of the same name hides the helper function, so the function needs the
    // global qualifier.
    QCOMPARE(::tabs(shell), tabs);
    QCOMPARE(changed.size(), notified);
    // Neither text form shows whether the sidebar is expanded. The reset case toggles it in its
    // setup, so it needs this separate check.
    if (step == "reset")
        QVERIFY(!shell.isSidebarExpanded());
}

// Titles are stored by page id, not by content id: "title 1" addresses the first pushed page,
// whatever it shows.
void ShellProviderTest::pageTitles_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("notified");
    QTest::addColumn<QString>("pageTitle"); // of the top page; "-" for none

    QTest::newRow("store") << "content 7" << "title 1 فیلم" << 1 << "فیلم";
    QTest::newRow("same title again") << "content 7; title 1 فیلم" << "title 1 فیلم" << 0 << "فیلم";
    QTest::newRow("another title") << "content 7; title 1 فیلم" << "title 1 سریال" << 1 << "سریال";
    QTest::newRow("remove") << "content 7; title 1 فیلم" << "untitle 1" << 1 << "-";
    QTest::newRow("remove a missing title") << "content 7" << "untitle 1" << 0 << "-";
    // Page 2 is on top and has no title of its own, so none is shown, yet storing one for page 1
    // still notifies.
    QTest::newRow("title of a page below") << "content 7; person 3" << "title 1 فیلم" << 1 << "-";
    QTest::newRow("the page below shows its own title again")
        << "content 7; title 1 فیلم; person 3; title 2 شخص" << "back" << 1 << "فیلم";
    QTest::newRow("the tab root has no title") << "content 7; title 1 فیلم" << "tab 0" << 1 << "-";
    QTest::newRow("titles outlive a reset") << "content 7; title 1 فیلم" << "reset" << 1 << "-";
}

void ShellProviderTest::pageTitles()
{
    QFETCH(QString, setup);
    QFETCH(QString, step);
    QFETCH(int, notified);
    QFETCH(QString, pageTitle);

    ShellProvider shell(nullptr);
    run(shell, setup);
    QSignalSpy changed(&shell, &ShellProvider::changed);
    run(shell, step);
    QCOMPARE(changed.size(), notified);
    // A missing title becomes "-" so that it can be written in the table; no case may use "-" as a
    // real title.
    QCOMPARE(shell.pageTitle().value_or("-"), pageTitle);
}

void ShellProviderTest::seasonEntriesAndData()
{
    ShellProvider shell(nullptr);
    QList<QVariantMap> list = seasons(3);
    // Tests the fallback name: the second entry must read "فصل 2", while its neighbours keep their
    // own titles.
    list[1].remove("season_title"); // a season without a title
    shell.openSeriesEpisodes(9, "سریال", "p.jpg", list, "Series");

    const QList<NavItem> items = shell.getActiveNavItems();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).title, QString("S1"));
    QCOMPARE(items.at(1).title, QString("فصل 2"));
    QCOMPARE(items.at(2).leading, QString("3"));
    QVERIFY(!items.at(2).icon);
    // season_index counts from 0 and number from 1, so the third season has 2 and 3. Mixing them
    // up would pick the neighbouring season.
    QCOMPARE(items.at(2).data.value("season_index").toInt(), 2);
    QCOMPARE(items.at(2).data.value("number").toInt(), 3);
    QVERIFY(!list.at(2).contains("season_index")); // copies, the page's maps are untouched
    QCOMPARE(shell.topPage().currentSeriesTitleEn.value_or(""), QString("Series"));

    // Held as a copy while the tabs change. The chosen season comes from the provider and not from
    // the snapshot, so this one page gives different seasons below.
    const ShellSnapshot page = shell.topPage();
    QCOMPARE(shell.seasonData(page)->value("season_index").toInt(), 0);
    shell.setTabIndex(1);
    QCOMPARE(shell.seasonData(page)->value("number").toInt(), 2);
    shell.setTabIndex(7); // beyond the list: the last season
    QCOMPARE(shell.seasonData(page)->value("season_index").toInt(), 2);
    // An index below the range is limited to the first season, just as 7 is limited to the last of
    // three.
    shell.setTabIndex(-1);
    QCOMPARE(shell.seasonData(page)->value("season_index").toInt(), 0);
    // A page without seasons gives no value at all, so callers must test the result before using
    // it.
    QVERIFY(!shell.seasonData(ShellSnapshot::root(SidebarMode::Main)));

    // The episodes page is given the chosen season.
    shell.setTabIndex(1);
    const QVariantMap args = ShellRoutes::viewOf(page, shell)->properties;
    QCOMPARE(args.value("season").toMap().value("season_index").toInt(), 1);
    QCOMPARE(args.value("titleEn").toString(), QString("Series"));
}

void ShellProviderTest::navItemsByMode()
{
    ShellProvider shell(nullptr);
    QStringList titles;
    for (const NavItem &item : shell.getActiveNavItems())
        titles << item.title;
    // The order matters as much as the names, because an entry's position is the index that
    // setTabIndex() takes.
    QCOMPARE(titles, (QStringList{"صفحه اصلی", "آرشیو فیلم و سریال", "ادامه تماشا", "لیست تماشا"}));
    QCOMPARE(shell.getActiveNavItems().at(2).icon.value_or(0), 0x0552);

    shell.switchToProfileMenu();
    // The loop below appends, so the main entries have to be removed first.
    titles.clear();
    for (const NavItem &item : shell.getActiveNavItems())
        titles << item.title;
    QCOMPARE(titles, (QStringList{"داشبورد کاربری", "نشست\u200Cهای فعال", "خرید اشتراک", "سوابق پرداخت", "ورود آسان"}));
}

void ShellProviderTest::tabVisibility()
{
    // A tab is visible only when its mode is active, its index is chosen and no pushed page covers
    // it; the steps below break these conditions in turn.
    ShellProvider shell(nullptr);
    QVERIFY(shell.isTabVisible(SidebarMode::Main, 0));
    shell.setTabIndex(3);
    QVERIFY(shell.isTabVisible(SidebarMode::Main, 3));
    QVERIFY(!shell.isTabVisible(SidebarMode::Main, 0));
    shell.openContent(7);
    QVERIFY(!shell.isTabVisible(SidebarMode::Main, 3)); // covered by a pushed page
    // This also drops the title page pushed above, otherwise the profile tab would be covered as
    // well.
    shell.switchToProfileMenu();
    QVERIFY(shell.isTabVisible(SidebarMode::Profile, 0));
    QVERIFY(!shell.isTabVisible(SidebarMode::Main, 0));
}

void ShellProviderTest::viewOverloads()
{
    ShellProvider shell(nullptr);
    // These overloads take values as a QML view passes them. An invalid QVariant has to become an
    // absent optional, not an empty string.
    shell.openContent(QVariant(7), QVariant()); // null type: absent
    QVERIFY(!shell.topPage().contentType);
    shell.openContent(QVariant(8), QVariant("series"));
    QCOMPARE(shell.topPage().contentType.value_or(""), QString("series"));
    shell.openSeriesEpisodes(QVariant(9), QVariant("سریال"), QVariant("p.jpg"),
                             QVariantList{QVariantMap{{"season_title", "اول"}}});
    QCOMPARE(shell.sidebarModeText(), QString("seasons"));
    QCOMPARE(shell.getActiveNavItems().first().title, QString("اول"));
    // The three opens above created pages 1, 2 and 3, so id 3 is the episodes page on top, whose
    // title is read back.
    shell.setPageTitle(QVariant(3), QVariant("عنوان"));
    QCOMPARE(shell.pageTitleText(), QString("عنوان"));
    shell.setPageTitle(QVariant(3), QVariant());
    QVERIFY(!shell.pageTitle());

    const ShellSnapshot &top = shell.topPage();
    QCOMPARE(top.route, AppRoute::SeriesEpisodes);
    // The episodes page was opened without a content id; 8 is inherited from the title page
    // directly below it.
    QCOMPARE(top.contentId.value_or(0), 8);
    QVERIFY(!top.personId);
}

void ShellProviderTest::pageModelKeepsRowsAndFadesDroppedPages()
{
    ShellProvider shell(nullptr);
    // Declared after the provider, so it is destroyed first and never outlives the provider it was
    // given.
    ShellPageModel model;
    model.setExitDurationMs(50);
    model.setProvider(&shell);
    QCOMPARE(model.pageIds(), (QList<qint64>{0}));

    // Attached after the model has its root row, so that row is not part of the counts.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    shell.openContent(7);
    shell.openPerson(3);
    QCOMPARE(model.pageIds(), (QList<qint64>{0, 1, 2}));
    QCOMPARE(inserted.size(), 2); // appended one by one: the rows below stay as they are

    // Choosing a tab drops both pages: they stay as leaving rows for the fade.
    shell.setTabIndex(2);
    QCOMPARE(model.leavingIds(), (QList<qint64>{1, 2}));
    shell.openTopic("x"); // pushed while the others fade: it goes last
    // Leaving rows keep their places until their time is up, so the new page 3 stands behind 1 and
    // 2 although it is already the top page.
    QCOMPARE(model.pageIds(), (QList<qint64>{0, 1, 2, 3}));
    // The rows go only after the exit duration, so this check keeps running the event loop until
    // they are gone. One removal per dropped page is then expected.
    QTRY_COMPARE(model.pageIds(), (QList<qint64>{0, 3}));
    QCOMPARE(removed.size(), 2);

    // The root keeps its row when its mode changes.
    QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
    inserted.clear();
    // With no exit duration page 3 has to go at once, which is why the ids are compared directly
    // below, without waiting.
    model.setExitDurationMs(0);
    shell.switchToProfileMenu();
    QCOMPARE(model.pageIds(), (QList<qint64>{0}));
    QCOMPARE(inserted.size(), 0);
    // The same row must report the new mode, and the model must announce it through dataChanged; a
    // view would otherwise keep showing the old one.
    QCOMPARE(model.data(model.index(0), ShellPageModel::SidebarModeRole).value<SidebarMode>(), SidebarMode::Profile);
    QVERIFY(!dataChanged.isEmpty());
}

// No window is created, so a core application is enough; it still supplies the event loop that the
// waiting check on the model needs.
QTEST_GUILESS_MAIN(ShellProviderTest)
#include "tst_app_shell_provider.moc"
