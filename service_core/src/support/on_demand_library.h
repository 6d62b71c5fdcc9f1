#pragma once

// A shared library opened on the first call into it rather than at process
// start, for libraries that pull in many others the first screen does not
// need. A unit defines `bool library()` (whether it could be opened) with
// LV_ON_DEMAND_LIBRARY and each entry point it uses with one of the macros
// below: the point is looked up on its first call, and a missing one acts as a
// failed call that returns `failed`. QLibrary finds the file by the platform's
// own rules, so one unit serves every platform.
#include <QLibrary>

// `name` and `version` as QLibrary takes them: "SDL2-2.0" and 0 open
// libSDL2-2.0.so.0 on Linux; on Windows the version is ignored and "SDL2"
// opens SDL2.dll. Opened once per process (functions bound on their first
// call, as at process start) and never closed; a second thread that asks
// while it opens waits for it.
#define LV_ON_DEMAND_LIBRARY(name, version)                                                                          \
    bool library()                                                                                                  \
    {                                                                                                               \
        static const bool opened = QLibrary(QStringLiteral(name), version).load();                                  \
        return opened;                                                                                              \
    }                                                                                                               \
    QFunctionPointer entryPoint(const char *symbol)                                                                 \
    {                                                                                                               \
        return library() ? QLibrary::resolve(QStringLiteral(name), version, symbol) : nullptr;                      \
    }

#define LV_ON_DEMAND_CALL(result, name, parameters, arguments, failed)                                              \
    extern "C" result name parameters                                                                               \
    {                                                                                                               \
        using Fn = result(*) parameters;                                                                            \
        static const Fn fn = reinterpret_cast<Fn>(entryPoint(#name));                                               \
        if (!fn)                                                                                                    \
            return failed;                                                                                          \
        return fn arguments;                                                                                        \
    }

#define LV_ON_DEMAND_VOID(name, parameters, arguments)                                                              \
    extern "C" void name parameters                                                                                 \
    {                                                                                                               \
        using Fn = void(*) parameters;                                                                              \
        static const Fn fn = reinterpret_cast<Fn>(entryPoint(#name));                                              \
        if (fn)                                                                                                     \
            fn arguments;                                                                                           \
    }
