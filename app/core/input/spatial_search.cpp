/*
 * Chooses where an arrow goes from rectangles alone and answers with an index into the caller's
 * list, or -1. nearestIndex keeps the winner of pairwise comparisons in beats, which looks first
 * at a shared row or column and then at a weighted distance. neighbourIndex ranks regions by their
 * offset from the control, then by their gap. Both measure with along, and no state is kept
 * between calls.
 */
#include "core/input/spatial_search.h"

#include <QtGlobal>

#include <limits>

namespace lv::focus {

namespace {

// Rectangles that overlap by up to one unit still count as lying beyond each other.
constexpr qreal kEdgeTolerance = 1.0;
constexpr qreal kAlongWeight = 13.0;

bool isHorizontal(Direction d)
{
    return d == Direction::Left || d == Direction::Right;
}

bool isForward(Direction d)
{
    return d == Direction::Right || d == Direction::Down;
}

// Distance from `from`'s edge that way to `c`'s near (or far) edge.
qreal along(const QRectF &from, const QRectF &c, Direction d, bool farEdge)
{
    // Positive means ahead. Moving right from a right edge at 100, a candidate spanning 120 to 180
    // gives 20 for its near edge and 80 for its far one; a negative near distance means it
    // overlaps or lies behind.
    switch (d) {
    case Direction::Left: return from.left() - (farEdge ? c.left() : c.right());
    case Direction::Right: return (farEdge ? c.right() : c.left()) - from.right();
    case Direction::Up: return from.top() - (farEdge ? c.top() : c.bottom());
    case Direction::Down: return (farEdge ? c.bottom() : c.top()) - from.bottom();
    }
    return 0;
}

// Overlapping `from` across the move: in its row (or column).
bool inBeam(const QRectF &from, const QRectF &c, Direction d)
{
    // The comparisons are strict, so rectangles that merely touch do not share a row or column.
    return isHorizontal(d) ? c.bottom() > from.top() && c.top() < from.bottom()
                           : c.right() > from.left() && c.left() < from.right();
}

qreal centreOffset(const QRectF &from, const QRectF &c, bool acrossHorizontal)
{
    return acrossHorizontal ? c.center().y() - from.center().y() : c.center().x() - from.center().x();
}

qreal weighted(const QRectF &from, const QRectF &c, Direction d)
{
    // An overlap counts as zero, since squaring a negative distance would penalise it. A candidate
    // 10 ahead and centred scores 1300; one 0 ahead and 30 off centre scores 900 and wins.
    const qreal major = qMax<qreal>(0, along(from, c, d, false));
    const qreal minor = centreOffset(from, c, isHorizontal(d));
    return kAlongWeight * major * major + minor * minor;
}

bool beats(const QRectF &from, const QRectF &c, const QRectF &b, Direction d)
{
    const bool cBeam = inBeam(from, c, d), bBeam = inBeam(from, b, d);
    const bool sideways = isHorizontal(d);
    // Moving down from a bottom edge at 100, a candidate in the column at 300 does not win
    // outright over one beside it spanning 110 to 150, as 200 is not below 50. The weights then
    // decide.
    if (cBeam && !bBeam && (sideways || along(from, c, d, false) < along(from, b, d, true)))
        return true;
    if (bBeam && !cBeam && (sideways || along(from, b, d, false) < along(from, c, d, true)))
        return false;
    // On equal weights the answer is false, so the earlier candidate stays.
    return weighted(from, c, d) < weighted(from, b, d);
}

// How far `point` lies outside [low, high].
qreal outside(qreal point, qreal low, qreal high)
{
    return point < low ? low - point : point > high ? point - high : 0;
}

} // namespace

qsizetype nearestIndex(const QRectF &from, const QList<QRectF> &candidates, Direction d)
{
    // The second pass, for overlapping candidates, runs only if the first found nothing.
    for (int pass = 0; pass < 2; ++pass) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            const QRectF &c = candidates[i];
            bool onThatSide = false;
            if (pass == 0) {
                onThatSide = along(from, c, d, false) >= -kEdgeTolerance;
            } else {
                const qreal centre = isHorizontal(d) ? c.center().x() - from.center().x()
                                                     : c.center().y() - from.center().y();
                // The strict centre test leaves out a candidate centred on `from` along the move.
                onThatSide = inBeam(from, c, d) && (isForward(d) ? centre > 0 : centre < 0);
            }
            if (onThatSide && (found < 0 || beats(from, c, candidates[found], d)))
                found = i;
        }
        if (found >= 0)
            return found;
    }
    return -1;
}

qsizetype neighbourIndex(const QRectF &region, const QRectF &from, const QList<QRectF> &regions, Direction d)
{
    qsizetype found = -1;
    qreal bestAcross = std::numeric_limits<qreal>::max();
    qreal bestAlong = std::numeric_limits<qreal>::max();
    const QPointF point = from.center();
    for (qsizetype i = 0; i < regions.size(); ++i) {
        const QRectF &r = regions[i];
        // Gap and row are measured from the whole region, the offset below from the control's
        // centre.
        const qreal gap = along(region, r, d, false);
        if (gap < -kEdgeTolerance || !inBeam(region, r, d))
            continue;
        const qreal across = isHorizontal(d) ? outside(point.y(), r.top(), r.bottom())
                                             : outside(point.x(), r.left(), r.right());
        // Offsets within one unit count as equal and the smaller gap decides. For a sideways move
        // from a control centred at y 500, a region spanning 0 to 60 is 440 off and one spanning
        // 60 to 900 is 0 off, so the second wins whatever its gap.
        if (across < bestAcross - kEdgeTolerance || (across <= bestAcross + kEdgeTolerance && gap < bestAlong)) {
            found = i;
            bestAcross = across;
            bestAlong = gap;
        }
    }
    return found;
}

} // namespace lv::focus
