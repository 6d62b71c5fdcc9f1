/*
 * Keeps a carousel's page index within its pages and times its automatic moves. The setters store
 * a value and emit changed() only when it differs, while tick() and step() leave the index alone
 * and emit advanceRequested(), so the index moves only once setCurrentIndex() is called with the
 * new page.
 */
#include "features/home/carousel_state.h"

#include <algorithm>

namespace lv {

CarouselState::CarouselState(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(false);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CarouselState::tick);
}

int CarouselState::pagesFor(int items, int perPage)
{
    if (items <= 0)
        return 0;
    const int per = std::max(1, perPage);
    // Rounds up: 5 items at 2 per page give (5 + 1) / 2 = 3 pages.
    return (items + per - 1) / per;
}

int CarouselState::nextPage(int current, int pages)
{
    if (pages <= 0)
        return 0;
    return current + 1 >= pages ? 0 : current + 1;
}

void CarouselState::clampIndex()
{
    // With no pages the last index is taken as 0, not -1. Callers run this before emitting
    // changed(), so listeners never read an index past the end. For example, going from 5 items to
    // 2 at 2 per page, on page 2, leaves one page and emits clamped(0).
    const int last = std::max(0, pageCount() - 1);
    if (m_currentIndex > last) {
        m_currentIndex = last;
        Q_EMIT clamped(last);
    }
}

void CarouselState::setItemCount(int count)
{
    count = std::max(0, count);
    if (count == m_itemCount)
        return;
    m_itemCount = count;
    clampIndex();
    Q_EMIT changed();
}

void CarouselState::setPerPage(int perPage)
{
    perPage = std::max(1, perPage);
    if (perPage == m_perPage)
        return;
    m_perPage = perPage;
    clampIndex();
    Q_EMIT changed();
}

void CarouselState::setCurrentIndex(int index)
{
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT changed();
}

void CarouselState::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    Q_EMIT changed();
}

void CarouselState::setRouteCurrent(bool current)
{
    if (current == m_routeCurrent)
        return;
    m_routeCurrent = current;
    Q_EMIT changed();
}

void CarouselState::setPerformanceMode(bool on)
{
    if (on == m_performanceMode)
        return;
    m_performanceMode = on;
    Q_EMIT changed();
}

void CarouselState::setIntervalMs(int ms)
{
    ms = std::max(1, ms);
    if (ms == m_intervalMs)
        return;
    // A running timer keeps its old period until startAutoPlay() is called again.
    m_intervalMs = ms;
    Q_EMIT changed();
}

void CarouselState::startAutoPlay()
{
    m_timer.stop();
    if (!m_performanceMode)
        m_timer.start(m_intervalMs);
    Q_EMIT changed();
}

void CarouselState::stopAutoPlay()
{
    m_timer.stop();
    Q_EMIT changed();
}

void CarouselState::tick()
{
    // The timer keeps running while paused, so the next tick after the pause comes on time.
    if (m_hovered || !m_routeCurrent || pageCount() <= 1)
        return;
    Q_EMIT advanceRequested(nextPage(m_currentIndex, pageCount()), true);
}

int CarouselState::step(int delta)
{
    const int target = std::clamp(m_currentIndex + delta, 0, std::max(0, pageCount() - 1));
    if (target != m_currentIndex)
        Q_EMIT advanceRequested(target, false);
    // Done even when the arrow had nowhere to go, so a full period passes after a press before the
    // next automatic move.
    startAutoPlay();
    return target;
}

} // namespace lv
