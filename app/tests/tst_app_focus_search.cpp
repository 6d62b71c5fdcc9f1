// Where an arrow goes, on rectangles alone: the nearest control that way
// within an area, and the region an arrow enters when it leaves one.
#include "core/input/spatial_search.h"

#include <QTest>

using lv::focus::Direction;
using lv::focus::nearestIndex;
using lv::focus::neighbourIndex;

Q_DECLARE_METATYPE(Direction)

namespace {

// The shell of a 1280x800 window laid out right to left: the title bar across
// the top, the sidebar at the right, the header above the page area.
const QRectF kTitleBar(0, 0, 1280, 36);
const QRectF kSidebar(1210, 36, 70, 764);
const QRectF kHeader(8, 44, 1190, 70);
const QRectF kPage(0, 114, 1210, 686);
const QList<QRectF> kRegions{kTitleBar, kSidebar, kHeader, kPage};

// The same shell left to right.
QRectF mirrored(const QRectF &r)
{
    return QRectF(1280 - r.right(), r.top(), r.width(), r.height());
}

} // namespace

class FocusSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nearest_data()
    {
        QTest::addColumn<QRectF>("from");
        QTest::addColumn<QList<QRectF>>("candidates");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<int>("expected");
        // A row of cards and the row below it.
        const QList<QRectF> rows{QRectF(0, 0, 100, 60),   QRectF(110, 0, 100, 60),  QRectF(220, 0, 100, 60),
                                 QRectF(0, 100, 100, 60), QRectF(110, 100, 100, 60), QRectF(220, 100, 100, 60)};
        QTest::newRow("along the row") << rows[1] << rows << Direction::Right << 2;
        QTest::newRow("back along it") << rows[1] << rows << Direction::Left << 0;
        QTest::newRow("straight down") << rows[1] << rows << Direction::Down << 4;
        QTest::newRow("straight up") << rows[5] << rows << Direction::Up << 2;
        QTest::newRow("nothing beyond the row's end") << rows[2] << rows << Direction::Right << -1;
        QTest::newRow("nothing above the first row") << rows[0] << rows << Direction::Up << -1;
        // A card in our row far away beats a nearer one a row below.
        QTest::newRow("the row wins a sideways move")
            << QRectF(0, 0, 100, 60) << QList<QRectF>{QRectF(400, 0, 100, 60), QRectF(120, 70, 100, 60)}
            << Direction::Right << 0;
        // Down: a wide heading link below beats a card further down in the column.
        QTest::newRow("wholly nearer wins over the column")
            << QRectF(0, 0, 100, 60) << QList<QRectF>{QRectF(0, 300, 100, 60), QRectF(150, 70, 300, 30)}
            << Direction::Down << 1;
        // A long field overlapping us: its centre lies beyond ours.
        QTest::newRow("an overlapping item, second pass")
            << QRectF(0, 0, 100, 40) << QList<QRectF>{QRectF(50, 0, 400, 40)} << Direction::Right << 0;
        QTest::newRow("an overlapping item behind us is not that way")
            << QRectF(100, 0, 100, 40) << QList<QRectF>{QRectF(0, 0, 150, 40)} << Direction::Right << -1;
        QTest::newRow("no candidates") << QRectF(0, 0, 10, 10) << QList<QRectF>{} << Direction::Down << -1;
    }
    void nearest()
    {
        QFETCH(QRectF, from);
        QFETCH(QList<QRectF>, candidates);
        QFETCH(Direction, direction);
        QFETCH(int, expected);
        QCOMPARE(nearestIndex(from, candidates, direction), qsizetype(expected));
    }

    void neighbour_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QRectF>("from");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<QRectF>("expected"); // null for none
        const QRectF card(600, 300, 120, 160);
        const QRectF entry(1220, 200, 60, 48);
        const QRectF logo(1215, 40, 60, 64);
        const QRectF close(1240, 4, 32, 28);
        const QRectF caption(4, 4, 32, 28);
        const QRectF search(20, 55, 48, 48);
        QTest::newRow("page toward the sidebar") << true << kPage << card << Direction::Right << kSidebar;
        QTest::newRow("page's far edge") << true << kPage << card << Direction::Left << QRectF();
        QTest::newRow("page up: the header, not the title bar") << true << kPage << card << Direction::Up << kHeader;
        QTest::newRow("page's bottom") << true << kPage << card << Direction::Down << QRectF();
        QTest::newRow("sidebar's entries toward the page") << true << kSidebar << entry << Direction::Left << kPage;
        QTest::newRow("sidebar's logo toward the header") << true << kSidebar << logo << Direction::Left << kHeader;
        QTest::newRow("sidebar up: the title bar") << true << kSidebar << logo << Direction::Up << kTitleBar;
        QTest::newRow("header toward the sidebar") << true << kHeader << search << Direction::Right << kSidebar;
        QTest::newRow("header down: the page") << true << kHeader << search << Direction::Down << kPage;
        QTest::newRow("title bar's caption button down: the header")
            << true << kTitleBar << caption << Direction::Down << kHeader;
        QTest::newRow("title bar's close button down: the sidebar")
            << true << kTitleBar << close << Direction::Down << kSidebar;
        QTest::newRow("left to right: page toward the sidebar") << false << kPage << card << Direction::Left << kSidebar;
        QTest::newRow("left to right: the far edge") << false << kPage << card << Direction::Right << QRectF();
        QTest::newRow("left to right: sidebar toward the page")
            << false << kSidebar << entry << Direction::Right << kPage;
    }
    void neighbour()
    {
        QFETCH(bool, rightToLeft);
        QFETCH(QRectF, region);
        QFETCH(QRectF, from);
        QFETCH(Direction, direction);
        QFETCH(QRectF, expected);
        QList<QRectF> regions = kRegions;
        if (!rightToLeft) {
            for (QRectF &r : regions)
                r = mirrored(r);
            region = mirrored(region);
            from = mirrored(from);
            if (!expected.isNull())
                expected = mirrored(expected);
        }
        regions.removeAll(region);
        const qsizetype index = neighbourIndex(region, from, regions, direction);
        QCOMPARE(index < 0 ? QRectF() : regions[index], expected);
    }
};

QTEST_MAIN(FocusSearchTest)
#include "tst_app_focus_search.moc"
