/*
 * Defines the libmpv client and render functions under their own names when LV_MPV_ON_DEMAND is
 * set, so the program can call them as usual while the library is opened at run time. Each entry
 * gives a function's signature, the arguments to pass on and, if it returns something, the value a
 * caller gets without the library: null for most pointers, MPV_ERROR_GENERIC for status codes.
 * That code is negative like libmpv's other errors, so ordinary "below 0" checks catch it. Both
 * load functions go through the same library() call. Without the macro libmpv is linked normally
 * and they have nothing to do.
 */
#include "mpv_library.h"

#include <mpv/client.h>
#include <mpv/render.h>

#ifdef LV_MPV_ON_DEMAND
#include "support/on_demand_library.h"

#include <thread>

// The header packs the API version as major << 16 | minor, so 2.3 is 0x20003 and the shift leaves
// 2. Headers of another major version stop the build here, instead of pairing their declarations
// with a library file of version 2 at run time.
static_assert(MPV_CLIENT_API_VERSION >> 16 == 2, "the library's file name follows the API's major version");

namespace {

// The 2 is the major version checked by the assertion above, and the two have to change together.
// The unnamed namespace keeps what this defines private to this file.
LV_ON_DEMAND_LIBRARY("mpv", 2)

} // namespace

// The entry points the program uses. Only mpv_create() can be reached without
// a handle, so where the library did not open the others are never called.
LV_ON_DEMAND_CALL(unsigned long, mpv_client_api_version, (void), (), 0)
LV_ON_DEMAND_CALL(const char *, mpv_error_string, (int error), (error), "unknown error")
LV_ON_DEMAND_VOID(mpv_free, (void *data), (data))
LV_ON_DEMAND_CALL(mpv_handle *, mpv_create, (void), (), nullptr)
LV_ON_DEMAND_CALL(int, mpv_initialize, (mpv_handle * ctx), (ctx), MPV_ERROR_GENERIC)
LV_ON_DEMAND_VOID(mpv_destroy, (mpv_handle * ctx), (ctx))
LV_ON_DEMAND_VOID(mpv_terminate_destroy, (mpv_handle * ctx), (ctx))
LV_ON_DEMAND_VOID(mpv_free_node_contents, (mpv_node * node), (node))
LV_ON_DEMAND_CALL(int, mpv_set_option_string, (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data),
            MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_command, (mpv_handle * ctx, const char **args), (ctx, args), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_command_string, (mpv_handle * ctx, const char *args), (ctx, args), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_set_property, (mpv_handle * ctx, const char *name, mpv_format format, void *data),
            (ctx, name, format, data), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_set_property_string, (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data),
            MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_get_property, (mpv_handle * ctx, const char *name, mpv_format format, void *data),
            (ctx, name, format, data), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(char *, mpv_get_property_string, (mpv_handle * ctx, const char *name), (ctx, name), nullptr)
LV_ON_DEMAND_CALL(int, mpv_observe_property, (mpv_handle * ctx, uint64_t userdata, const char *name, mpv_format format),
            (ctx, userdata, name, format), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_unobserve_property, (mpv_handle * ctx, uint64_t userdata), (ctx, userdata), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(const char *, mpv_event_name, (mpv_event_id event), (event), nullptr)
LV_ON_DEMAND_CALL(int, mpv_request_log_messages, (mpv_handle * ctx, const char *level), (ctx, level), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(mpv_event *, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout), nullptr)
LV_ON_DEMAND_VOID(mpv_wakeup, (mpv_handle * ctx), (ctx))
LV_ON_DEMAND_VOID(mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void *), void *d), (ctx, cb, d))
LV_ON_DEMAND_CALL(int, mpv_render_context_create, (mpv_render_context * *res, mpv_handle *mpv, mpv_render_param *params),
            (res, mpv, params), MPV_ERROR_GENERIC)
LV_ON_DEMAND_VOID(mpv_render_context_set_update_callback,
            (mpv_render_context * ctx, mpv_render_update_fn callback, void *callback_ctx), (ctx, callback, callback_ctx))
LV_ON_DEMAND_CALL(uint64_t, mpv_render_context_update, (mpv_render_context * ctx), (ctx), 0)
LV_ON_DEMAND_CALL(int, mpv_render_context_render, (mpv_render_context * ctx, mpv_render_param *params), (ctx, params),
            MPV_ERROR_GENERIC)
LV_ON_DEMAND_VOID(mpv_render_context_report_swap, (mpv_render_context * ctx), (ctx))
LV_ON_DEMAND_VOID(mpv_render_context_free, (mpv_render_context * ctx), (ctx))

// The rest of the client interface, so that a new use needs no change here.
LV_ON_DEMAND_CALL(const char *, mpv_client_name, (mpv_handle * ctx), (ctx), nullptr)
LV_ON_DEMAND_CALL(int64_t, mpv_client_id, (mpv_handle * ctx), (ctx), -1)
LV_ON_DEMAND_CALL(mpv_handle *, mpv_create_client, (mpv_handle * ctx, const char *name), (ctx, name), nullptr)
LV_ON_DEMAND_CALL(mpv_handle *, mpv_create_weak_client, (mpv_handle * ctx, const char *name), (ctx, name), nullptr)
LV_ON_DEMAND_CALL(int, mpv_load_config_file, (mpv_handle * ctx, const char *filename), (ctx, filename),
                  MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int64_t, mpv_get_time_us, (mpv_handle * ctx), (ctx), 0)
LV_ON_DEMAND_CALL(int, mpv_set_option, (mpv_handle * ctx, const char *name, mpv_format format, void *data),
                  (ctx, name, format, data), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_command_node, (mpv_handle * ctx, mpv_node *args, mpv_node *result), (ctx, args, result),
                  MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_command_ret, (mpv_handle * ctx, const char **args, mpv_node *result), (ctx, args, result),
                  MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_command_async, (mpv_handle * ctx, uint64_t userdata, const char **args),
                  (ctx, userdata, args), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_command_node_async, (mpv_handle * ctx, uint64_t userdata, mpv_node *args),
                  (ctx, userdata, args), MPV_ERROR_GENERIC)
LV_ON_DEMAND_VOID(mpv_abort_async_command, (mpv_handle * ctx, uint64_t userdata), (ctx, userdata))
LV_ON_DEMAND_CALL(int, mpv_set_property_async,
                  (mpv_handle * ctx, uint64_t userdata, const char *name, mpv_format format, void *data),
                  (ctx, userdata, name, format, data), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(char *, mpv_get_property_osd_string, (mpv_handle * ctx, const char *name), (ctx, name), nullptr)
LV_ON_DEMAND_CALL(int, mpv_get_property_async, (mpv_handle * ctx, uint64_t userdata, const char *name, mpv_format format),
                  (ctx, userdata, name, format), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_event_to_node, (mpv_node * dst, mpv_event *src), (dst, src), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_request_event, (mpv_handle * ctx, mpv_event_id event, int enable), (ctx, event, enable),
                  MPV_ERROR_GENERIC)
LV_ON_DEMAND_VOID(mpv_wait_async_requests, (mpv_handle * ctx), (ctx))
LV_ON_DEMAND_CALL(int, mpv_hook_add, (mpv_handle * ctx, uint64_t userdata, const char *name, int priority),
                  (ctx, userdata, name, priority), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_hook_continue, (mpv_handle * ctx, uint64_t id), (ctx, id), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_get_wakeup_pipe, (mpv_handle * ctx), (ctx), -1)
LV_ON_DEMAND_CALL(int, mpv_render_context_set_parameter, (mpv_render_context * ctx, mpv_render_param param),
                  (ctx, param), MPV_ERROR_GENERIC)
LV_ON_DEMAND_CALL(int, mpv_render_context_get_info, (mpv_render_context * ctx, mpv_render_param param), (ctx, param),
                  MPV_ERROR_GENERIC)

namespace lv {

// Blocks the caller while the library is being opened, so on the GUI thread it is best preceded by
// preloadMpvLibrary(). It can be called again at no risk of a second opening.
bool loadMpvLibrary()
{
    // The result is reduced to a bool: the caller learns whether the library opened, not why it
    // did not.
    return library();
}

// Returns without waiting and reports no result; a caller that has to know the outcome asks
// loadMpvLibrary().
void preloadMpvLibrary()
{
    // A function's static is initialised once even when several threads arrive together, so one
    // opening thread is started however often this is called. The value itself means nothing; the
    // cast below only keeps the compiler from warning about an unused variable. Should the thread
    // fail to start, the exception reaches the caller, the static stays uninitialised and the next
    // call tries again.
    static const bool started = [] {
        // Detached because nobody joins it, and destroying a std::thread that is still joinable
        // ends the process. The lambda captures nothing, so the thread depends on no object that
        // could go before it finishes.
        std::thread([] { library(); }).detach();
        return true;
    }();
    (void)started;
}

} // namespace lv

#else

namespace lv {

// Linked at build time here: there is nothing to open.
bool loadMpvLibrary()
{
    // With libmpv linked in, a process that runs at all already has it, so a caller's failure
    // branch is not taken in this build.
    return true;
}

// Kept as an empty function so that callers need no #ifdef of their own.
void preloadMpvLibrary() { }

} // namespace lv

#endif
