// The catalogue by keys through the real application: the archive tab with a
// topic, a sort and the advanced filter, a result's title page; the search
// page with a person, the person's works grid and a most-searched chip; a
// Persian word typed on a Persian layout the moment the search page opens.
#include "ui/journey_keys.h"

#include <QUrlQuery>

using namespace lv::test;

#define STEP(expr) QVERIFY2(expr, qPrintable(j.error()))

namespace {

// The words the search requests asked for, oldest first.
QStringList searchedWords(Journey &j)
{
    QStringList words;
    for (const auto &request : j.service().requests())
        if (request.method == "GET" && request.path.endsWith(QLatin1String("/search")))
            words << QUrlQuery(QString::fromLatin1(request.rawQuery)).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    return words;
}

} // namespace

class BrowsingJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void archiveAndSearch();
};

void BrowsingJourney::archiveAndSearch()
{
    Journey j(QStringLiteral("archive-search"));
    STEP(j.start());
    STEP(signInByKeys(j));

    // The archive tab from the sidebar; its grid takes the focus.
    STEP(focusUntil(j, QStringLiteral("shift+Tab"), QStringLiteral("name=navEntry1")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("tab=1")));
    STEP(j.waitForFocus(QStringLiteral("/archiveScreen/catalogGrid/")));
    STEP(j.step(QStringLiteral("archive"), 800));

    // A topic tab above the grid.
    STEP(j.key(QStringLiteral("Up")));
    STEP(j.waitForFocus(QRegularExpression(QStringLiteral("name=archiveTab[1-9]"))));
    const int topics = j.requests(QStringLiteral("GET"), QStringLiteral("/catalog"));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/catalog"), topics + 1));
    STEP(j.step(QStringLiteral("archive-topic"), 800));

    // The sort menu: the second option.
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=catalogSortButton")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("name=sortOption0")));
    STEP(j.step(QStringLiteral("sort-menu")));
    STEP(j.key(QStringLiteral("Down")));
    STEP(j.waitForFocus(QStringLiteral("name=sortOption1")));
    const int sorted = j.requests(QStringLiteral("GET"), QStringLiteral("/catalog"));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("name=catalogSortButton")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/catalog"), sorted + 1));
    STEP(j.step(QStringLiteral("sorted"), 800));

    // The advanced filter dialog: a group opened, then applied.
    STEP(focusUntil(j, QStringLiteral("shift+Tab"), QStringLiteral("name=catalogFilterButton")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("name=filterClose")));
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=groupHeader")));
    STEP(j.key(QStringLiteral("Return")));
    // The open group's options are reached by arrow.
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=option_"), 3));
    STEP(j.step(QStringLiteral("filter-dialog"), 800));
    const int filtered = j.requests(QStringLiteral("GET"), QStringLiteral("/catalog"));
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=filterApply"), 24));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("/archiveScreen")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/catalog"), filtered + 1));
    STEP(j.step(QStringLiteral("filtered"), 800));

    // A result opens its title page.
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=movieCard"), 4));
    const qint64 title = focusedId(j, QStringLiteral("movieCard"));
    QVERIFY(title > 0);
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page contentDetail")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/content/%1").arg(title)));
    STEP(j.step(QStringLiteral("title"), 900));

    // Search from the header: the field takes the focus; a typed name finds the person.
    STEP(toHeader(j, QStringLiteral("name=headerSearch ")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page search")));
    STEP(j.waitForFocus(QStringLiteral("name=searchField")));
    const int searches = j.requests(QStringLiteral("GET"), QStringLiteral("/search"));
    STEP(j.type(QStringLiteral("Owen")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/search"), searches + 1));
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=personRow5002"), 30));
    STEP(j.step(QStringLiteral("search-person"), 1000));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page personDetail")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/people/5002")));
    // The first film takes the focus once the person shows.
    STEP(j.waitForFocus(QStringLiteral("name=movieCard")));
    STEP(j.step(QStringLiteral("person"), 900));

    // The person's films in full: the works grid, closed again.
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=personMoviesSeeAll"), 40));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("/personWorksScreen")));
    STEP(j.step(QStringLiteral("works"), 900));
    STEP(j.key(QStringLiteral("XF86Back")));
    STEP(j.waitUntil([&] { return j.focusHeld() && !j.focus().contains(QLatin1String("personWorks")); }, 5000,
                     QStringLiteral("the focus back on the person page")));

    // Back on the search page, Escape empties it: the suggestions, the name
    // just searched among the recent ones; a most-searched chip searches.
    STEP(j.key(QStringLiteral("XF86Back")));
    STEP(j.waitForPage(QStringLiteral("page search")));
    STEP(j.waitForFocus(QStringLiteral("/searchScreen")));
    STEP(j.key(QStringLiteral("Escape")));
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=trendingChip1"), 12));
    STEP(j.step(QStringLiteral("suggestions")));
    const int chosen = j.requests(QStringLiteral("GET"), QStringLiteral("/search"));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/search"), chosen + 1));
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("/searchScreen/searchTitles"), 4));
    STEP(j.step(QStringLiteral("suggestion-results"), 800));

    // Back to the title page and the search page opened again: a word typed
    // on the Persian layout at once, while the page still fades in, arrives
    // whole, its first letter too.
    STEP(j.key(QStringLiteral("XF86Back")));
    STEP(j.waitForPage(QStringLiteral("page contentDetail")));
    STEP(toHeader(j, QStringLiteral("name=headerSearch ")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("name=searchField")));
    const int typed = j.requests(QStringLiteral("GET"), QStringLiteral("/search"));
    STEP(j.type(QStringLiteral("سایه")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/search"), typed + 1));
    STEP(j.step(QStringLiteral("search-persian"), 800));
    const QStringList words = searchedWords(j).mid(typed);
    QVERIFY2(!words.isEmpty() && words.last() == QStringLiteral("سایه"), qPrintable(words.join(QStringLiteral(", "))));
    QVERIFY2(j.uncaught().isEmpty(), qPrintable(j.uncaught().join('\n')));
}

LV_JOURNEY_MAIN(BrowsingJourney)

#include "tst_journey_browsing.moc"
