#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

namespace lv {

// The page index and auto-advance of a carousel (the hero and the banner
// slider). The view's pager writes the settled page back into currentIndex;
// the state asks the pager to move through advanceRequested.
//
// A tick moves to the next page, from the last back to the first, unless the
// pointer is over the carousel, its page is not the one in view, or there is
// at most one page. Performance mode is read only when the timer is started
// (on creation and after an arrow press): with it on no timer runs. The
// index never points past the last page, also after a refresh left fewer.
class CarouselState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int itemCount READ itemCount WRITE setItemCount NOTIFY changed)
    // Items shown side by side on one page (the banner slider shows two).
    Q_PROPERTY(int perPage READ perPage WRITE setPerPage NOTIFY changed)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY changed)
    Q_PROPERTY(bool atFirst READ atFirst NOTIFY changed)
    Q_PROPERTY(bool atLast READ atLast NOTIFY changed)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed)
    Q_PROPERTY(bool routeCurrent READ routeCurrent WRITE setRouteCurrent NOTIFY changed)
    Q_PROPERTY(bool performanceMode READ performanceMode WRITE setPerformanceMode NOTIFY changed)
    Q_PROPERTY(int intervalMs READ intervalMs WRITE setIntervalMs NOTIFY changed)
    Q_PROPERTY(bool autoPlaying READ autoPlaying NOTIFY changed)

public:
    explicit CarouselState(QObject *parent = nullptr);

    // Pages for `items` shown `perPage` to a page; a partial last page counts.
    static int pagesFor(int items, int perPage);
    // The page a tick moves to: the next one, or the first after the last.
    static int nextPage(int current, int pages);

    int itemCount() const { return m_itemCount; }
    void setItemCount(int count);
    int perPage() const { return m_perPage; }
    void setPerPage(int perPage);
    int pageCount() const { return pagesFor(m_itemCount, m_perPage); }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    bool atFirst() const { return m_currentIndex <= 0; }
    bool atLast() const { return m_currentIndex >= pageCount() - 1; }
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool routeCurrent() const { return m_routeCurrent; }
    void setRouteCurrent(bool current);
    bool performanceMode() const { return m_performanceMode; }
    void setPerformanceMode(bool on);
    int intervalMs() const { return m_intervalMs; }
    void setIntervalMs(int ms);
    bool autoPlaying() const { return m_timer.isActive(); }
    int remainingMs() const { return m_timer.remainingTime(); }

    // (Re)starts the period, or stops it in performance mode.
    Q_INVOKABLE void startAutoPlay();
    Q_INVOKABLE void stopAutoPlay();
    // One timer tick.
    Q_INVOKABLE void tick();
    // The page an arrow moves to (`delta` -1 or +1), kept within the pages;
    // restarts the period. The pager is asked to move only when it changes.
    Q_INVOKABLE int step(int delta);

Q_SIGNALS:
    void changed();
    // The pager should animate to `page`; `automatic` for a tick, else an arrow.
    void advanceRequested(int page, bool automatic);
    // The index was brought back within fewer pages: the pager jumps there.
    void clamped(int page);

private:
    void clampIndex();

    QTimer m_timer;
    int m_itemCount = 0;
    int m_perPage = 1;
    int m_currentIndex = 0;
    bool m_hovered = false;
    bool m_routeCurrent = false;
    bool m_performanceMode = false;
    int m_intervalMs = 8000;
};

} // namespace lv
