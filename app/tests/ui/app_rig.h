#pragma once

#include "core/lv/lv.h"

#include "support/await.h"
#include "support/memory_store.h"
#include "support/service_rig.h"

#include <QString>

namespace lv::test {

// The user the tests sign in, when one is signed in.
constexpr qint64 kUser = 7;

// A core started against the local test service and installed as Lv's.
struct AppRig
{
    explicit AppRig(testservice::BaseMode mode = testservice::BaseMode::Normal, QString appVersion = "1.4.2")
        : service(sharedPki(), {kSigningKey, {}})
    {
        const QUrl base = service.baseUrl(service.openBase(mode));
        AppEnvironment env;
        env.apiFallbacks = {base};
        env.signingKey = QString::fromLatin1(kSigningKey);
        CorePlatform platform;
        platform.preferences = &preferences;
        platform.appVersion = appVersion;
        platform.tls = trustingTestCa();
        CoreStart started = await(LvCoreServices::start(env, "windows", tokens, platform));
        if (!started.services)
            qFatal("core: %s", qPrintable(started.error));
        // The service answers on the thread that also builds and draws the
        // scene (software OpenGL), so on a loaded machine a first TLS handshake
        // or an answer can wait a few seconds for that thread.
        started.services->api().setTimeouts({5000, 5000, 5000});
        Lv::install(std::shared_ptr<LvCoreServices>(std::move(started.services)));
    }

    void answerConfig(testservice::Reply reply)
    {
        service.route("GET", "/config", [reply](const testservice::Call &) { return reply; });
    }

    testservice::TestService service;
    MemoryStore preferences;
    MemoryStore tokens;
};

} // namespace lv::test
