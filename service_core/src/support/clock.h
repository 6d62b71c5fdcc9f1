#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QtGlobal>

#include <memory>

namespace lv {

// Time and timers of the core. Every time rule (60 s token margin, 2 s mirror
// stagger, 8 s start-up ceiling, save delays) reads and waits through this, so
// tests drive it with a ManualClock instead of waiting.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    // Completes once the clock has moved ms forward.
    [[nodiscard]] virtual QCoro::Task<> sleep(qint64 ms) = 0;

    qint64 nowSeconds() const { return nowMs() / 1000; }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

    static Clock &system();
};

class SystemClock final : public Clock
{
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    [[nodiscard]] QCoro::Task<> sleep(qint64 ms) override;
};

class ManualClockWaker : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void fired();
};

// Virtual time: sleepers wake, in deadline order, only when the test advances it.
// QCoro resumes a woken sleeper through the event loop, so a test lets the loop
// run (QTest::qWait, QTRY_*) after advancing.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000) : m_nowMs(startMs) { }
    qint64 nowMs() const override { return m_nowMs; }
    [[nodiscard]] QCoro::Task<> sleep(qint64 ms) override;

    void setMs(qint64 ms) { m_nowMs = ms; }
    // Moves time forward and wakes each sleeper whose deadline it passes.
    void advanceMs(qint64 ms);
    void advanceSeconds(qint64 s) { advanceMs(s * 1000); }
    qsizetype sleepers() const { return m_sleepers.size(); }

private:
    struct Sleeper
    {
        qint64 deadlineMs;
        quint64 order;
        std::shared_ptr<ManualClockWaker> waker;
    };
    qint64 m_nowMs;
    quint64 m_nextOrder = 0;
    QList<Sleeper> m_sleepers;
};

} // namespace lv
