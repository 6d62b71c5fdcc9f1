#pragma once

#include "test_service.h"

namespace lv::test {

// A base of the test service for the real app: on a free port, with the
// configuration at the app's two built-in mirror paths. -1 when it cannot listen.
inline int openAppBase(testservice::TestService &service)
{
    const int base = service.openBase(testservice::BaseMode::Normal);
    if (base >= 0) {
        for (const char *path : {"/lv/app-config.json", "/mirror2/lv/app-config.json"})
            service.addMirror(base, QLatin1String(path));
    }
    return base;
}

// The port to give the app (appEnvironment) for that base.
inline quint16 portOf(const testservice::TestService &service, int base)
{
    return quint16(service.baseUrl(base).port());
}

} // namespace lv::test
