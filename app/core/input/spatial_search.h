#pragma once

#include <QList>
#include <QRectF>

// Where an arrow goes, on rectangles alone (scene coordinates).
namespace lv::focus {

enum class Direction { Left, Right, Up, Down };

// The candidate an arrow from `from` moves to, or -1. Those lying wholly on
// that side come first, else those overlapping `from` whose centre lies
// beyond its centre. Among them one sharing `from`'s row (or column) wins a
// sideways move, and an up or down move unless another lies wholly nearer;
// otherwise the nearest, a step along the move weighing as much as about
// 3.6 steps across it.
qsizetype nearestIndex(const QRectF &from, const QList<QRectF> &candidates, Direction direction);

// The region an arrow enters when it leaves `region` from the control at
// `from`, or -1: of the regions lying wholly on that side and sharing the
// region's row (or column), the one spanning the control's position across
// the move first, then the nearest. The page area's Up finds the header
// above it, not the title bar; the sidebar's Left finds the header beside
// its logo and the page beside its entries.
qsizetype neighbourIndex(const QRectF &region, const QRectF &from, const QList<QRectF> &regions, Direction direction);

} // namespace lv::focus
