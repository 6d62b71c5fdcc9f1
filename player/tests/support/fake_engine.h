/*
 * Stands in for a player engine in controller tests. Each command a controller gives is written
 * down in order, in calls as short text and for open also in opens with its full arguments, and
 * then completes at once, or throws where a refusal is set. Nothing plays by itself: a test speaks
 * for the player through publish, which emits the snapshot to whoever is connected.
 */
#pragma once

#include "player_engine.h"

#include <QList>
#include <functional>
#include <QString>

namespace lv::test {

// An engine that records what it is told and publishes the snapshots a test gives.
class FakeEngine : public PlayerEngine
{
public:
    struct Open
    {
        QString url;
        std::chrono::milliseconds start{0};
        std::optional<QString> caption;
        std::optional<QString> title;
    };

    using PlayerEngine::PlayerEngine;

    QCoro::Task<> open(QString url, std::chrono::milliseconds start, std::optional<QString> caption,
                       std::optional<QString> title) override
    {
        // Recorded before the refusal is looked at, so a refused open still shows its URL to the
        // test. The refusal stays in force until the test resets it.
        opens.append({url, start, caption, title});
        calls.append(QStringLiteral("open"));
        if (refuseOpen)
            throw EngineFailure(*refuseOpen, QStringLiteral("FakeEngine.open failed: ") + refuseOpen->code());
        co_return;
    }
    QCoro::Task<> play() override { calls.append(QStringLiteral("play")); co_return; }
    QCoro::Task<> pause() override { calls.append(QStringLiteral("pause")); co_return; }
    QCoro::Task<> seekTo(std::chrono::milliseconds position) override
    {
        calls.append(QStringLiteral("seek %1").arg(position.count()));
        co_return;
    }
    QCoro::Task<> setSpeed(double rate) override
    {
        calls.append(QStringLiteral("speed %1").arg(rate));
        if (refuseSpeed)
            throw EngineFailure(*refuseSpeed, QStringLiteral("FakeEngine.setSpeed failed: ") + refuseSpeed->code());
        co_return;
    }
    QCoro::Task<> selectTextTrack(std::optional<QString> id) override
    {
        calls.append(QStringLiteral("track %1").arg(id.value_or(QStringLiteral("none"))));
        co_return;
    }
    QCoro::Task<> dispose() override
    {
        ++disposals;
        calls.append(QStringLiteral("dispose"));
        // Runs inside dispose, after the count and the call are recorded, so a test can capture
        // what had already happened when the engine was let go.
        if (onDispose)
            onDispose();
        co_return;
    }

    // Publishes a snapshot: playing at a position of a media of some length.
    void publish(qint64 positionMs, qint64 durationMs, bool playing, bool completed = false,
                 std::optional<PlaybackError> error = std::nullopt)
    {
        PlaybackSnapshot s;
        s.position = std::chrono::milliseconds(positionMs);
        s.duration = std::chrono::milliseconds(durationMs);
        s.playing = playing;
        s.buffering = false;
        s.completed = completed;
        s.error = std::move(error);
        Q_EMIT snapshots(s);
    }

    QList<Open> opens;
    QStringList calls;
    std::optional<PlaybackError> refuseOpen; // open throws this, as a host that refuses
    std::optional<PlaybackError> refuseSpeed; // and setSpeed this
    int disposals = 0;
    std::function<void()> onDispose;
};

} // namespace lv::test
