#include "models/item_list_model.h"
#include "models/paged_list.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace lv;

namespace {

using Page = ApiResult<Paged<QString>>;

// One fetch the test answers when it likes. Gates belong to the test, so an
// answer can arrive after the model is gone.
class PageGate : public QObject
{
    Q_OBJECT
public:
    explicit PageGate(int page, QObject *parent) : QObject(parent), page(page) { }
    void open(Page answer)
    {
        result = std::move(answer);
        Q_EMIT opened();
    }
    const int page;
    std::optional<Page> result;
Q_SIGNALS:
    void opened();
};

class Names : public ItemListModel<QString>
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QString *name = itemAt(index);
        return name && role == Qt::DisplayRole ? QVariant(*name) : QVariant();
    }
};

class FakeList : public PagedList<QString>
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1 };

    explicit FakeList(QObject *gateOwner) : m_gateOwner(gateOwner) { }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QString *item = itemAt(index);
        return item && (role == NameRole || role == Qt::DisplayRole) ? QVariant(*item) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{NameRole, "name"}}; }

    QList<QPointer<PageGate>> asked; // every fetch, oldest first
    // A list that holds each name once.
    bool eachOnce = false;
    using PagedListModel::setEmptyPageEndsList;
    using PagedListModel::setLoadsEveryPage;
    using PagedListModel::setPageLimit;

private:
    QList<QString> laterRows(const QList<QString> &page) const override
    {
        if (!eachOnce)
            return page;
        QList<QString> out;
        for (const QString &name : page)
            if (!items().contains(name))
                out << name;
        return out;
    }

    QCoro::Task<Page> fetchPage(int page) override
    {
        QPointer<PageGate> gate = new PageGate(page, m_gateOwner);
        asked.append(gate);
        co_await qCoro(gate.data(), &PageGate::opened);
        co_return *gate->result;
    }

    QObject *m_gateOwner;
};

Page pageOf(const QStringList &items, bool hasMore)
{
    return ApiSuccess<Paged<QString>>{{items, hasMore}, {}};
}

Page failure()
{
    return ApiFailure(ConnectionFailure{ConnectionProblem::unreachable, {}});
}

QStringList namesOf(const FakeList &list)
{
    return list.items();
}

QList<int> pagesAskedBy(const FakeList &list)
{
    QList<int> pages;
    for (const QPointer<PageGate> &gate : list.asked)
        pages << gate->page;
    return pages;
}

// Awaited signals resume their coroutines through the event loop.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A model under QAbstractItemModelTester, with the structural signals counted.
struct Fixture
{
    explicit Fixture(QObject *gateOwner)
        : list(std::make_unique<FakeList>(gateOwner)),
          tester(std::make_unique<QAbstractItemModelTester>(list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest)),
          inserted(list.get(), &QAbstractItemModel::rowsInserted),
          removed(list.get(), &QAbstractItemModel::rowsRemoved),
          resets(list.get(), &QAbstractItemModel::modelReset)
    {
    }

    // Answers the newest open fetch and lets the coroutine finish.
    void answer(Page page, int which = -1)
    {
        PageGate *gate = list->asked.value(which < 0 ? list->asked.size() - 1 : which);
        QVERIFY(gate);
        gate->open(std::move(page));
        settle();
    }

    std::unique_ptr<FakeList> list;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy resets;
};

} // namespace

class PagedListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstAndNextPagesAppendRows();
    void staleAnswersAreDropped_data();
    void staleAnswersAreDropped();
    void failedLoadIsAnErrorWithRetry_data();
    void failedLoadIsAnErrorWithRetry();
    void unfilledViewAsksForMore();
    void changedItemIsOneRowChange();
    void replacedListKeepsSharedRows_data();
    void replacedListKeepsSharedRows();
    void rowsBroughtInPlace_data();
    void rowsBroughtInPlace();
    void reloadKeepsTheRowsUntilItsAnswer_data();
    void reloadKeepsTheRowsUntilItsAnswer();
    void listOptions_data();
    void listOptions();
    void rowsTakenOutAndPutBack();
    void wholeLists_data();
    void wholeLists();
    void abandonedLoadLandsNowhere();
};

void PagedListTest::firstAndNextPagesAppendRows()
{
    Fixture f(this);
    FakeList &list = *f.list;
    QVERIFY(!list.loaded());
    list.loadMore(); // nothing loaded yet: no page to follow
    QVERIFY(list.asked.isEmpty());

    list.refresh();
    QVERIFY(list.loading());
    QCOMPARE(pagesAskedBy(list), QList<int>{1});
    f.answer(pageOf({"a", "b", "c"}, true));
    QVERIFY(!list.loading());
    QVERIFY(list.loaded());
    QVERIFY(list.hasMore());
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.data(list.index(1), FakeList::NameRole).toString(), "b");

    QVERIFY(!list.loadingMore()); // the first page is no later page
    list.loadMore();
    list.loadMore(); // one request while one is under way
    QCOMPARE(pagesAskedBy(list), (QList<int>{1, 2}));
    QVERIFY(list.loadingMore());
    f.answer(pageOf({"d", "e"}, false));
    QCOMPARE(namesOf(list), (QStringList{"a", "b", "c", "d", "e"}));
    QVERIFY(!list.hasMore());

    list.loadMore(); // the service said there is no more
    QCOMPARE(list.asked.size(), 2);
    QCOMPARE(f.inserted.size(), 2);
    QCOMPARE(f.inserted.at(1).at(1).toInt(), 3); // appended after the first page
    QCOMPARE(f.inserted.at(1).at(2).toInt(), 4);
    QCOMPARE(f.resets.size(), 0);

    // Refreshing removes the old rows at once and starts over at page 1.
    list.refresh();
    QCOMPARE(list.count(), 0);
    QCOMPARE(f.removed.size(), 1);
    QVERIFY(!list.loaded());
    QCOMPARE(pagesAskedBy(list).last(), 1);
    f.answer(pageOf({}, false));
    QVERIFY(list.loaded()); // really empty now, and no error
    QVERIFY(!list.hasError());
}

void PagedListTest::staleAnswersAreDropped_data()
{
    QTest::addColumn<QString>("supersede"); // what happens while page 1 is under way
    QTest::newRow("refreshed") << "refresh";
    QTest::newRow("cleared") << "clear";
    QTest::newRow("model destroyed") << "destroy";
}

void PagedListTest::staleAnswersAreDropped()
{
    QFETCH(QString, supersede);
    Fixture f(this);
    f.list->refresh();
    const QPointer<PageGate> first = f.list->asked.first();
    const quint64 generation = f.list->generation();

    if (supersede == "destroy") {
        f.tester.reset(); // it must not outlive its model
        f.list.reset();
        first->open(pageOf({"old"}, true)); // lands nowhere, and nothing crashes
        settle();
        return;
    }
    if (supersede == "refresh")
        f.list->refresh();
    else
        f.list->clear();
    QVERIFY(f.list->generation() > generation);

    first->open(pageOf({"old"}, true));
    settle();
    QCOMPARE(f.list->count(), 0);
    QCOMPARE(f.inserted.size(), 0);
    if (supersede == "refresh") {
        QVERIFY(f.list->loading()); // the newer load is still awaited
        f.answer(pageOf({"new"}, false));
        QCOMPARE(namesOf(*f.list), QStringList{"new"});
        QVERIFY(!f.list->hasMore());
    } else {
        QVERIFY(!f.list->loading());
        QVERIFY(!f.list->loaded());
    }
}

void PagedListTest::failedLoadIsAnErrorWithRetry_data()
{
    QTest::addColumn<int>("failingPage");
    QTest::addColumn<QStringList>("shownWhileFailed");
    QTest::newRow("first page") << 1 << QStringList{};
    QTest::newRow("a later page") << 2 << QStringList{"a", "b"};
}

void PagedListTest::failedLoadIsAnErrorWithRetry()
{
    QFETCH(int, failingPage);
    QFETCH(QStringList, shownWhileFailed);
    Fixture f(this);
    FakeList &list = *f.list;

    list.refresh();
    if (failingPage == 2) {
        f.answer(pageOf({"a", "b"}, true));
        list.loadMore();
    }
    f.answer(failure());
    QVERIFY(list.hasError());
    QCOMPARE(list.laterPageFailed(), failingPage > 1);
    QCOMPARE(list.firstPageFailed(), failingPage == 1);
    QCOMPARE(list.errorText(), FailureText::of(ConnectionFailure{ConnectionProblem::unreachable, {}}));
    QVERIFY(!list.errorText().isEmpty());
    QVERIFY(!list.loading());
    QCOMPARE(namesOf(list), shownWhileFailed); // the rows shown stay; a failure is no empty list

    // The unfilled view asks no more: a failing page is not asked for in a loop.
    const int asked = int(list.asked.size());
    for (int i = 0; i < 3; ++i)
        list.setViewportFilled(false);
    QCOMPARE(list.asked.size(), asked);
    if (failingPage == 2) {
        // The next scroll to the end tries it again.
        list.loadMore();
        QCOMPARE(pagesAskedBy(list).last(), 2);
        f.answer(failure());
        QVERIFY(list.hasError());
    } else {
        list.loadMore(); // no first page: only retry repeats it
        QCOMPARE(list.asked.size(), asked);
    }

    const int beforeRetry = int(list.asked.size());
    list.retry();
    QVERIFY(!list.hasError());
    QVERIFY(list.errorText().isEmpty());
    QCOMPARE(pagesAskedBy(list).last(), failingPage);
    f.answer(pageOf({"c"}, false));
    QCOMPARE(namesOf(list), shownWhileFailed + QStringList{"c"});

    list.retry(); // nothing failed: nothing to repeat
    QCOMPARE(list.asked.size(), beforeRetry + 1);
}

void PagedListTest::unfilledViewAsksForMore()
{
    Fixture f(this);
    FakeList &list = *f.list;
    list.setViewportFilled(false); // before anything loaded: only the first page
    list.refresh();
    QCOMPARE(pagesAskedBy(list), QList<int>{1});
    f.answer(pageOf({"a"}, true));
    QCOMPARE(pagesAskedBy(list), QList<int>{1}); // the view has not measured the new rows yet

    // The view laid the row out and still is not filled.
    list.setViewportFilled(false);
    QCOMPARE(pagesAskedBy(list), (QList<int>{1, 2}));
    // A page without rows gives the view nothing to measure: the next one is asked at once.
    f.answer(pageOf({}, true));
    QCOMPARE(pagesAskedBy(list), (QList<int>{1, 2, 3}));
    f.answer(pageOf({"b", "c"}, true));

    list.setViewportFilled(true);
    QCOMPARE(list.asked.size(), 3); // filled: no more until the view asks

    list.setViewportFilled(false);
    f.answer(pageOf({"d"}, false));
    list.setViewportFilled(false); // the last page: nothing more to ask for
    QCOMPARE(pagesAskedBy(list), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(namesOf(list), (QStringList{"a", "b", "c", "d"}));
}

void PagedListTest::changedItemIsOneRowChange()
{
    Fixture f(this);
    f.list->refresh();
    f.answer(pageOf({"a", "b", "c"}, false));
    QSignalSpy changed(f.list.get(), &QAbstractItemModel::dataChanged);
    f.list->setItem(1, "B");
    f.list->setItem(7, "x"); // no such row
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(namesOf(*f.list), (QStringList{"a", "B", "c"}));
    QCOMPARE(f.resets.size(), 0);
}

void PagedListTest::replacedListKeepsSharedRows_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("inserted");
    QTest::newRow("same length") << QStringList{"a", "b"} << QStringList{"c", "a"} << 0 << 0;
    QTest::newRow("shorter") << QStringList{"a", "b", "c"} << QStringList{"b"} << 2 << 0;
    QTest::newRow("longer") << QStringList{"a"} << QStringList{"a", "b", "c"} << 0 << 2;
    QTest::newRow("emptied") << QStringList{"a", "b"} << QStringList{} << 2 << 0;
    QTest::newRow("from empty") << QStringList{} << QStringList{"a"} << 0 << 1;
}

// A refreshed list changes the rows both lists have in place: their
// delegates, and the keyboard focus on one of them, stay.
void PagedListTest::replacedListKeepsSharedRows()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, removed);
    QFETCH(int, inserted);
    Names model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.replace(before);
    int removedRows = 0, insertedRows = 0;
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex &, int first, int last) { removedRows += last - first + 1; });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { insertedRows += last - first + 1; });
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.replace(after);
    QCOMPARE(model.items(), after);
    QCOMPARE(removedRows, removed);
    QCOMPARE(insertedRows, inserted);
    QCOMPARE(resets.size(), 0);
    for (int row = 0; row < after.size(); ++row)
        QCOMPARE(model.data(model.index(row), Qt::DisplayRole).toString(), after.at(row));
}

// updateRows changes the rows that differ at each place; changeRows keeps the
// rows both lists start and end with, so an entry taken out or put in is one
// row removed or inserted. Neither says anything of a list that stays.
void PagedListTest::rowsBroughtInPlace_data()
{
    QTest::addColumn<bool>("keepsEnds"); // changeRows, else updateRows
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("inserted");
    const QStringList abcd{"a", "b", "c", "d"};
    for (const bool keepsEnds : {false, true}) {
        const char *helper = keepsEnds ? "changeRows" : "updateRows";
        QTest::addRow("%s: the same", helper) << keepsEnds << abcd << abcd << 0 << 0 << 0;
        QTest::addRow("%s: one changed", helper) << keepsEnds << abcd << QStringList{"a", "x", "c", "d"} << 1 << 0 << 0;
        QTest::addRow("%s: one taken out", helper)
            << keepsEnds << abcd << QStringList{"a", "c", "d"} << (keepsEnds ? 0 : 2) << 1 << 0;
        QTest::addRow("%s: one put in", helper)
            << keepsEnds << abcd << QStringList{"a", "x", "b", "c", "d"} << (keepsEnds ? 0 : 3) << 0 << 1;
        QTest::addRow("%s: emptied", helper) << keepsEnds << abcd << QStringList{} << 0 << 4 << 0;
        QTest::addRow("%s: from empty", helper) << keepsEnds << QStringList{} << abcd << 0 << 0 << 4;
    }
}

void PagedListTest::rowsBroughtInPlace()
{
    QFETCH(bool, keepsEnds);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, changed);
    QFETCH(int, removed);
    QFETCH(int, inserted);
    Names model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(before);
    int changedRows = 0, removedRows = 0, insertedRows = 0;
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &first, const QModelIndex &last) { changedRows += last.row() - first.row() + 1; });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex &, int first, int last) { removedRows += last - first + 1; });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { insertedRows += last - first + 1; });
    QSignalSpy counts(&model, &CountedListModel::countChanged);
    if (keepsEnds)
        changeRows(model, after);
    else
        updateRows(model, after);
    QCOMPARE(model.items(), after);
    QCOMPARE(changedRows, changed);
    QCOMPARE(removedRows, removed);
    QCOMPARE(insertedRows, inserted);
    QCOMPARE(counts.isEmpty(), before.size() == after.size());
}

void PagedListTest::reloadKeepsTheRowsUntilItsAnswer_data()
{
    QTest::addColumn<QStringList>("answer"); // page 1 again; empty with `fails`
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("changedRows");
    QTest::addColumn<int>("removedRows");
    QTest::newRow("the same rows") << QStringList{"a", "b"} << false << QStringList{"a", "b"} << 0 << 1;
    QTest::newRow("one row changed") << QStringList{"a", "B"} << false << QStringList{"a", "B"} << 1 << 1;
    QTest::newRow("more rows") << QStringList{"a", "b", "x", "y"} << false << QStringList{"a", "b", "x", "y"} << 1 << 0;
    QTest::newRow("failed") << QStringList{} << true << QStringList{"a", "b", "c"} << 0 << 0;
}

// Two pages shown, then the first page again: the rows stay while it loads,
// and its answer changes them in place (a later page's rows go).
void PagedListTest::reloadKeepsTheRowsUntilItsAnswer()
{
    QFETCH(QStringList, answer);
    QFETCH(bool, fails);
    QFETCH(QStringList, shown);
    QFETCH(int, changedRows);
    QFETCH(int, removedRows);
    Fixture f(this);
    FakeList &list = *f.list;
    list.refresh();
    f.answer(pageOf({"a", "b"}, true));
    list.loadMore();
    f.answer(pageOf({"c"}, true));
    list.loadMore(); // a later page under way is dropped by the reload
    const QPointer<PageGate> later = list.asked.last();
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    f.inserted.clear();
    f.removed.clear();

    list.reload();
    QCOMPARE(pagesAskedBy(list).last(), 1);
    QVERIFY(list.loading());
    QVERIFY(!list.loadingMore());
    QVERIFY(list.loaded());
    QCOMPARE(namesOf(list), (QStringList{"a", "b", "c"}));
    later->open(pageOf({"late"}, true));
    settle();
    QCOMPARE(list.count(), 3);

    f.answer(fails ? failure() : pageOf(answer, true));
    QCOMPARE(namesOf(list), shown);
    QCOMPARE(changed.size(), changedRows);
    QCOMPARE(f.removed.size(), removedRows);
    QCOMPARE(f.resets.size(), 0);
    QCOMPARE(list.hasError(), fails);
    if (fails) {
        QVERIFY(!list.laterPageFailed() && list.firstPageFailed());
        list.retry(); // the first page again, not the next one
        QCOMPARE(pagesAskedBy(list).last(), 1);
        return;
    }
    QCOMPARE(f.inserted.size(), answer.size() > 3 ? 1 : 0);
    list.loadMore(); // the page after the new first page
    QCOMPARE(pagesAskedBy(list).last(), 2);
}

void PagedListTest::listOptions_data()
{
    QTest::addColumn<bool>("eachOnce");
    QTest::addColumn<bool>("emptyPageEnds");
    QTest::addColumn<QStringList>("second"); // the second page's rows, has-more true
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<int>("asked"); // pages asked for by an unfilled view
    QTest::newRow("rows listed again are kept") << false << false << QStringList{"a", "b"}
                                                << QStringList{"a", "a", "b"} << true << 2;
    QTest::newRow("each once: only new rows") << true << false << QStringList{"a", "b"} << QStringList{"a", "b"}
                                              << true << 2;
    // Nothing new for the view to measure: the next page at once.
    QTest::newRow("each once: nothing new") << true << false << QStringList{"a"} << QStringList{"a"} << true << 3;
    QTest::newRow("an empty page goes on") << false << false << QStringList{} << QStringList{"a"} << true << 3;
    QTest::newRow("an empty page ends the list") << false << true << QStringList{} << QStringList{"a"} << false << 2;
    QTest::newRow("a page of repeats does not end it") << true << true << QStringList{"a"} << QStringList{"a"} << true
                                                       << 3;
}

void PagedListTest::listOptions()
{
    QFETCH(bool, eachOnce);
    QFETCH(bool, emptyPageEnds);
    QFETCH(QStringList, second);
    QFETCH(QStringList, shown);
    QFETCH(bool, hasMore);
    QFETCH(int, asked);
    Fixture f(this);
    FakeList &list = *f.list;
    list.eachOnce = eachOnce;
    list.setEmptyPageEndsList(emptyPageEnds);
    list.refresh();
    f.answer(pageOf({"a"}, true));
    list.setViewportFilled(false);
    f.answer(pageOf(second, true));
    QCOMPARE(namesOf(list), shown);
    QCOMPARE(list.hasMore(), hasMore);
    QCOMPARE(list.asked.size(), asked);
}

void PagedListTest::rowsTakenOutAndPutBack()
{
    Fixture f(this);
    FakeList &list = *f.list;
    list.refresh();
    f.answer(pageOf({"a", "b", "c"}, true));
    QSignalSpy changed(&list, &PagedListModel::changed);
    list.removeItem(1);
    list.removeItem(5); // no such row
    QCOMPARE(namesOf(list), (QStringList{"a", "c"}));
    list.insertItem(1, "b");
    list.insertItem(9, "z"); // clamped: at the end
    QCOMPARE(namesOf(list), (QStringList{"a", "b", "c", "z"}));
    QCOMPARE(changed.size(), 3); // the count follows each
    QCOMPARE(f.resets.size(), 0);
    list.loadMore(); // paging goes on from the page it was at
    QCOMPARE(pagesAskedBy(list).last(), 2);
}

void PagedListTest::wholeLists_data()
{
    QTest::addColumn<bool>("everyPage");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("failAt"); // the page that fails, 0 for none
    QTest::addColumn<QList<int>>("asked"); // the service has pages 1 to 4
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("hasMore");
    QTest::newRow("every page to the last") << true << 0 << 0 << QList<int>{1, 2, 3, 4}
                                            << QStringList{"p1", "p2", "p3", "p4"} << false;
    QTest::newRow("every page up to the limit") << true << 2 << 0 << QList<int>{1, 2} << QStringList{"p1", "p2"}
                                                << false;
    QTest::newRow("a failed page ends it") << true << 0 << 3 << QList<int>{1, 2, 3} << QStringList{"p1", "p2"}
                                           << true;
    QTest::newRow("a limit alone: no more after it") << false << 1 << 0 << QList<int>{1} << QStringList{"p1"}
                                                     << false;
}

// A list loaded whole: the next page follows each answer at once, and the
// list shows no state in between until its last page or a failure.
void PagedListTest::wholeLists()
{
    QFETCH(bool, everyPage);
    QFETCH(int, limit);
    QFETCH(int, failAt);
    QFETCH(QList<int>, asked);
    QFETCH(QStringList, shown);
    QFETCH(bool, hasMore);
    Fixture f(this);
    FakeList &list = *f.list;
    list.setLoadsEveryPage(everyPage);
    list.setPageLimit(limit);
    list.refresh();
    QList<bool> loadingSeen;
    connect(&list, &PagedListModel::changed, this, [&] { loadingSeen << list.loading(); });
    for (int page = 1; page <= 4 && list.loading(); ++page) {
        QCOMPARE(pagesAskedBy(list).last(), page);
        f.answer(page == failAt ? failure() : pageOf({QStringLiteral("p%1").arg(page)}, page < 4));
    }
    QVERIFY(!list.loading());
    QCOMPARE(pagesAskedBy(list), asked);
    QCOMPARE(namesOf(list), shown);
    QCOMPARE(list.hasMore(), hasMore);
    QCOMPARE(list.hasError(), failAt > 0);
    QCOMPARE(loadingSeen.count(false), 1); // idle once, at the end
    list.setViewportFilled(false); // nothing more on its own
    list.loadMore(); // past a limit, not even a scroll asks
    if (failAt == 0)
        QCOMPARE(pagesAskedBy(list), asked);
}

void PagedListTest::abandonedLoadLandsNowhere()
{
    Fixture f(this);
    FakeList &list = *f.list;
    list.setLoadsEveryPage(true);
    list.refresh();
    f.answer(pageOf({"a"}, true));
    QVERIFY(list.loading()); // page 2 under way
    list.abandon();
    QVERIFY(!list.loading());
    f.answer(pageOf({"b"}, true));
    QCOMPARE(namesOf(list), QStringList{"a"});
    QCOMPARE(pagesAskedBy(list), (QList<int>{1, 2}));
    QCOMPARE(f.removed.size(), 0);
}

QTEST_GUILESS_MAIN(PagedListTest)
#include "tst_app_paged_list.moc"
