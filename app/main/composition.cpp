/*
 * Ties the shared registries to the concrete feature classes: how to make the application-wide
 * holders, what a session reset clears, and where server actions lead. Everything is handed over
 * as lambdas that the registries call back. The three registrations meet at the same holders: the
 * factories make them, the reset steps look them up, and the action targets navigate through the
 * shell.
 */
#include "main/composition.h"

#include "core/lv/global_providers.h"
#include "core/lv/lv.h"
#include "features/archive/archive_provider.h"
#include "features/auth/auth_provider.h"
#include "features/home/archive_info.h"
#include "features/home/home_provider.h"
#include "features/notifications/notification_provider.h"
#include "features/profile/payment_controller.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_provider.h"
#include "features/watchlist/watchlist_provider.h"
#include "services/session_manager.h"

namespace lv {

namespace {

void composeHolders()
{
    using H = GlobalProviders::Holder;
    GlobalProviders::compose(H::AuthProvider, [] { return new AuthProvider(nullptr); });
    GlobalProviders::compose(H::ProfileProvider, [] { return new ProfileProvider(nullptr); });
    GlobalProviders::compose(H::PaymentController, [] { return new PaymentController(nullptr); });
    GlobalProviders::compose(H::HomeProvider, [] { return new HomeProvider(nullptr); });
    GlobalProviders::compose(H::ArchiveProvider, [] {
        return new ArchiveProvider(CatalogSource::fromRepositories(), TopicSource::fromRepositories(), nullptr);
    });
    GlobalProviders::compose(H::WatchlistProvider, [] {
        // Running this factory asks for the profile holder, so the profile factory must not ask
        // for the watchlist in turn.
        return new WatchlistProvider(ProfileProvider::instance(), WatchlistRepository(), nullptr);
    });
    GlobalProviders::compose(H::NotificationProvider, [] { return new NotificationProvider(nullptr); });
    GlobalProviders::compose(H::ShellProvider, [] { return new ShellProvider(nullptr); });
}

void composeSessionReset()
{
    // Each step resets its holder if it was ever made, in the reset's order.
    using Step = SessionManager::Step;
    SessionManager::Steps steps;
    // The enum value picks the slot, so the order of these lines does not decide the order of the
    // reset. A holder that was not made yet gives null and is skipped, not built just to be
    // emptied.
    steps[int(Step::profile)] = [] { if (auto *h = GlobalProviders::existing<ProfileProvider>()) h->reset(); };
    steps[int(Step::payment)] = [] { if (auto *h = GlobalProviders::existing<PaymentController>()) h->reset(); };
    steps[int(Step::homeFeed)] = [] { if (auto *h = GlobalProviders::existing<HomeProvider>()) h->reset(); };
    steps[int(Step::watchlist)] = [] { if (auto *h = GlobalProviders::existing<WatchlistProvider>()) h->clearItems(); };
    steps[int(Step::notifications)] = [] { if (auto *h = GlobalProviders::existing<NotificationProvider>()) h->clearData(); };
    steps[int(Step::shell)] = [] { if (auto *h = GlobalProviders::existing<ShellProvider>()) h->resetToInitialState(); };
    // Logout goes through the sign-in holder, which signs out at the service,
    // ends the core session whatever it answers, and shows nobody signed in.
    // It is read before the user's state is cleared: without a started core
    // nothing is touched.
    SessionManager::compose(std::move(steps), []() -> SessionManager::SignOut {
        // This outer lambda only checks and picks the holder; the logout itself starts when the
        // returned function is called.
        if (!Lv::isStarted())
            throw StateError("Lv.start() has not completed");
        // The returned function keeps this raw pointer, so the holder has to outlive that call.
        AuthProvider *auth = &AuthProvider::instance();
        return [auth] { return auth->logout(); };
    });
}

} // namespace

// The targets capture the shell by reference, so the returned set must not be used after that
// shell is gone.
ActionTargets shellActionTargets(ShellProvider &shell)
{
    return {
        .openContent = [&shell](qint64 id) { shell.openContent(id, QStringLiteral("movies")); },
        .openTopic = [&shell](const QString &slug) { shell.openTopic(slug); },
        .openArchive = [&shell](const ArchiveLink &link) {
            // Only the filters of the converted link are passed on to the search.
            shell.openSearchWithFilters(ArchiveInfo::fromLink(link).filters);
        },
    };
}

// The targets composed here look up the shell on every call and build a fresh set around it, so
// they hold no reference to a shell between actions.
void registerComposition()
{
    composeHolders();
    composeSessionReset();
    // Read when an action runs: the shell is made on first use.
    ActionTargets::compose({
        .openContent = [](qint64 id) { shellActionTargets(ShellProvider::instance()).openContent(id); },
        .openTopic = [](const QString &slug) { shellActionTargets(ShellProvider::instance()).openTopic(slug); },
        .openArchive = [](const ArchiveLink &link) { shellActionTargets(ShellProvider::instance()).openArchive(link); },
    });
}

} // namespace lv
