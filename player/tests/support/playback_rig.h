#pragma once

#include "fake_engine.h"
#include "playback_controller.h"

#include "content_endpoints.h"
#include "media_samples.h"
#include "playback_endpoints.h"
#include "repositories/content_repository.h"
#include "support/service_rig.h"

#include <QJsonDocument>
#include <QPointer>

#include <memory>

namespace lv::test {

// The test service with playable streams, a content repository over it, the
// core preferences in memory, a clock the test moves and a fake engine that
// the controller's factory hands out.
struct PlaybackRig
{
    PlaybackRig() : rig({testservice::BaseMode::Normal})
    {
        static testservice::MediaSamples samples(QStringLiteral(LV_MEDIA_CACHE_DIR));
        static const bool ready = samples.prepare();
        if (!ready)
            qFatal("sample media: %s", qPrintable(samples.error()));
        this->samples = &samples;
        testservice::addPlaybackEndpoints(rig.service, 0,
                                          {samples.clip360(), samples.clip720(), samples.subtitleUtf8(),
                                           samples.subtitleUtf16(), samples.subtitleWindows1256()});
        repository = std::make_unique<ContentRepository>(*rig.api);
        download = std::make_unique<SubtitleDownload>();
        download->setSslConfiguration(trustingTestCa());
    }

    PlaybackController::Services services()
    {
        PlaybackController::Services s;
        s.engineFactory = [this]() -> QCoro::Task<PlayerEngine *> {
            ++factoryCalls;
            engine = new FakeEngine;
            engine->refuseOpen = refuseOpen;
            co_return engine.data();
        };
        s.preferences = &preferences;
        s.repository = repository.get();
        s.clock = &clock;
        SubtitleDownload *d = download.get();
        s.fetchSubtitle = [this, d](QString url) -> QCoro::Task<std::optional<QByteArray>> {
            fetched.append(url);
            co_return co_await d->fetch(url);
        };
        return s;
    }

    // A resume point as the service keeps it for the signed-in user.
    void saveProgress(qint64 contentId, std::optional<qint64> season, std::optional<qint64> episode, qint64 position,
                      qint64 duration)
    {
        testservice::contentState(rig.service).saveProgress(7, {contentId, season, episode, position, duration});
    }

    // The bodies of the progress saves the service received, oldest first.
    QList<QJsonObject> saves(qint64 contentId) const
    {
        QList<QJsonObject> out;
        for (const auto &r : rig.seen(QStringLiteral("/content/%1/progress").arg(contentId)))
            if (r.method == "PUT")
                out << QJsonDocument::fromJson(r.body).object();
        return out;
    }

    int requestsTo(const QString &suffix) const { return int(rig.seen(suffix).size()); }

    ServiceRig rig;
    testservice::MediaSamples *samples = nullptr;
    ManualClock clock;
    MemoryStore preferences;
    std::unique_ptr<ContentRepository> repository;
    std::unique_ptr<SubtitleDownload> download;
    QPointer<FakeEngine> engine;
    std::optional<PlaybackError> refuseOpen; // given to the engines it makes
    int factoryCalls = 0;
    QStringList fetched;
};

} // namespace lv::test
