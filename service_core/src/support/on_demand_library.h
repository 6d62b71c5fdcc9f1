#pragma once

// A shared library opened on the first call into it rather than at process
// start, for libraries that pull in many others the first screen does not
// need. A unit defines `void *library()` (its handle, or null when it cannot
// be opened) and each entry point it uses with one of the macros below: the
// point is looked up on its first call, and a missing one acts as a failed
// call that returns `failed`.
#include <dlfcn.h>

namespace lv::ondemand {

// The handle of `file`, opened once per process (functions bound on their
// first call, as at process start); a second thread that asks while it opens
// waits for it.
#define LV_ON_DEMAND_LIBRARY(file)                                                                                  \
    void *library()                                                                                                 \
    {                                                                                                               \
        static void *const handle = dlopen(file, RTLD_LAZY | RTLD_LOCAL);                                            \
        return handle;                                                                                              \
    }

template<typename F>
F resolve(void *handle, const char *name)
{
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

} // namespace lv::ondemand

#define LV_ON_DEMAND_CALL(result, name, parameters, arguments, failed)                                              \
    extern "C" result name parameters                                                                               \
    {                                                                                                               \
        using Fn = result(*) parameters;                                                                            \
        static const Fn fn = ::lv::ondemand::resolve<Fn>(library(), #name);                                         \
        if (!fn)                                                                                                    \
            return failed;                                                                                          \
        return fn arguments;                                                                                        \
    }

#define LV_ON_DEMAND_VOID(name, parameters, arguments)                                                              \
    extern "C" void name parameters                                                                                 \
    {                                                                                                               \
        using Fn = void(*) parameters;                                                                              \
        static const Fn fn = ::lv::ondemand::resolve<Fn>(library(), #name);                                         \
        if (fn)                                                                                                     \
            fn arguments;                                                                                           \
    }
