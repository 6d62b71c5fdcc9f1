// Reading a home answer of about 1 MiB into the home feed's row model (the
// envelope's data read into rows, the rows merged into the model, and every
// row's view models built as the views ask for them) against parsing the same
// bytes with QJsonDocument alone, in one run.
#include "bench_stats.h"
#include "features/home/home_rows_model.h"
#include "repositories/discover_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace lv;

namespace {

// Derives the varying fields from i, so cards differ but every run builds the same ones. Card 50
// gets id 1050, type movie, year 2005, an imdb rating of 5.5, and is not free.
QJsonObject card(int i)
{
    return {{"id", 1000 + i},
            {"type", i % 3 == 0 ? "series" : "movie"},
            {"title", QStringLiteral("Sample Title Number %1").arg(i)},
            {"title_fa", QStringLiteral("عنوان نمونه شماره %1").arg(i)},
            {"subtitle", QStringLiteral("زیرنویس فارسی و دوبله")},
            {"year", 1990 + i % 35},
            {"poster_url", QStringLiteral("https://media.lv.test/posters/%1/w342.jpg").arg(1000 + i)},
            {"ratings", QJsonObject{{"imdb", 5.0 + (i % 45) / 10.0}, {"rotten_tomatoes", 40 + i % 60},
                                    {"metacritic", 35 + i % 60}, {"users", QJsonValue::Null}}},
            {"is_free", i % 7 == 0}};
}

QJsonObject archive(int i)
{
    return {{"scope", QStringLiteral("genre:g%1").arg(i)}, {"title", QStringLiteral("ژانر %1").arg(i)},
            {"sort", "newest"}, {"order", "desc"}};
}

// Rows of every kind the feed draws, until the answer passes 1 MiB; `rows`
// counts them.
QByteArray homeAnswer(int *rows)
{
    QJsonArray widgets;
    int n = 0;
    // The size is measured before each row is added, so the last row is the one that passes the
    // limit. Serialising all rows again on each pass is slow, but happens before any timing
    // starts.
    for (int row = 0; QJsonDocument(widgets).toJson(QJsonDocument::Compact).size() < 1024 * 1024; ++row) {
        QJsonArray items;
        // Four rows make one round: two content rows of 20 cards, one of 10 series updates and one
        // of 12 terms. The counter n runs on across rows, so no card id occurs twice.
        switch (row % 4) {
        case 0:
        case 1:
            for (int i = 0; i < 20; ++i)
                items.append(card(n++));
            // Only row numbers divisible by 8 are ranked: row 0 is, rows 1, 4 and 5 are posters,
            // and row 8 is ranked again.
            widgets.append(QJsonObject{{"id", QStringLiteral("row-%1").arg(row)}, {"type", "content_row"},
                                       {"title", QStringLiteral("ردیف %1").arg(row)},
                                       {"style", row % 8 == 0 ? "ranked" : "poster"}, {"archive", archive(row)},
                                       {"items", items}});
            break;
        case 2:
            for (int i = 0; i < 10; ++i)
                items.append(QJsonObject{{"content", card(n++)},
                                         {"backdrop_url", QStringLiteral("https://media.lv.test/b/%1.jpg").arg(n)},
                                         {"update_reason", "قسمت جدید اضافه شد"}});
            widgets.append(QJsonObject{{"id", QStringLiteral("row-%1").arg(row)}, {"type", "series_updates"},
                                       {"title", "سریال‌های به‌روز شده"}, {"items", items}});
            break;
        case 3:
            for (int i = 0; i < 12; ++i)
                items.append(QJsonObject{{"taxonomy", "genres"}, {"id", i}, {"name", QStringLiteral("ژانر %1").arg(i)},
                                         {"slug", QStringLiteral("g%1").arg(i)}, {"archive", archive(i)},
                                         {"image_url", QStringLiteral("https://media.lv.test/t/%1.jpg").arg(i)},
                                         {"count", 40 + i}});
            widgets.append(QJsonObject{{"id", QStringLiteral("row-%1").arg(row)}, {"type", "term_row"},
                                       {"title", "ژانرها"}, {"terms_taxonomy", "genres"}, {"items", items}});
            break;
        }
    }
    *rows = int(widgets.size());
    const QJsonObject envelope{{"success", true}, {"data", QJsonObject{{"widgets", widgets}}},
                               {"meta", QJsonObject{{"pagination", QJsonObject{{"page", 1}, {"has_more", true}}}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Returns the middle of the sorted times, which a single slow run hardly moves. Both run counts
// used here, 3 and 21, are odd, so there is an exact middle. Destroying what work creates locally
// is part of the time.
double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int written = 0;
    const QByteArray bytes = homeAnswer(&written);
    const int runs = lv::bench::shortMode(argc, argv) ? 3 : 21;
    // Collects a result from each timed step, so that the compiler cannot drop the work as unused.
    int sink = 0;

    // The sample must read whole, or the timing would measure the failure
    // path or a feed with rows missing.
    try {
        const QList<HomeWidget> rows = DiscoverRepository::homeData(QJsonDocument::fromJson(bytes).object().value("data"));
        HomeRowsModel model;
        model.sync(rows);
        // Two separate losses are caught: rows that homeData did not return, and rows that the
        // model did not keep after sync.
        if (rows.size() != written || model.rowCount() != written) {
            std::fprintf(stderr, "the sample reads as %d rows, the model holds %d, of the %d written\n",
                         int(rows.size()), model.rowCount(), written);
            return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the sample does not read: %s\n", error.what());
        return 1;
    }

    const double parse = medianMs(runs, [&] { sink += int(QJsonDocument::fromJson(bytes).object().size()); });
    // Parses the bytes again as its first step, so the ratio printed below includes the parse
    // itself. With 6 ms for parsing alone and 9 ms here it prints 1.50x, the extra half being the
    // reading and the model.
    const double full = medianMs(runs, [&] {
        const QJsonObject envelope = QJsonDocument::fromJson(bytes).object();
        const QList<HomeWidget> rows = DiscoverRepository::homeData(envelope.value("data"));
        // A new model for each run makes sync fill an empty one every time; a reused model would
        // already hold the same rows from the run before.
        HomeRowsModel model;
        model.sync(rows);
        // Taken from the model itself, so a role added there later is timed without a change here.
        const QList<int> roles = model.roleNames().keys();
        for (int r = 0; r < model.rowCount(); ++r)
            for (int role : roles)
                sink += model.data(model.index(r), role).isValid();
    });
    std::printf("home answer: %.2f MiB, %d rows; medians of %d runs\n", bytes.size() / 1048576.0, written, runs);
    std::printf("QJsonDocument::fromJson alone: %.2f ms\n", parse);
    std::printf("read into the row model with view models: %.2f ms (%.2fx, target at most 2x)\n", full, full / parse);
    // The sum is made of sizes and of zeros and ones, so it is not negative and the exit code is
    // 0. Returning it is what makes sink count as used.
    return sink < 0;
}
