#include "services/session_manager.h"

#include "core/lv/lv.h"
#include "features/shell/shell_provider.h"
#include "features/auth/auth_provider.h"
#include "services/app_action_handler.h"
#include "features/home/home_provider.h"
#include "features/notifications/notification_provider.h"
#include "features/profile/payment_controller.h"
#include "features/profile/profile_provider.h"
#include "features/watchlist/watchlist_provider.h"
#include "services/root_navigator.h"
#include "support/fire_and_forget.h"
#include "utils/image_cache.h"

#include <QDebug>

#include <exception>

namespace lv {

namespace {

// The images of the user being cleared: Qt Quick's memory cache as far as Qt
// lets go of it (images on screen stay), the unused component data, and the
// shared disk cache of the network image view.
std::optional<QString> clearImageCaches()
{
    if (QQmlEngine *engine = RootNavigator::instance().engine())
        engine->trimComponentCache();
    return ImageCache::clearAll();
}

// Logout goes through the sign-in state holder, which signs out at the service,
// ends the core session whatever it answers, and shows nobody signed in.
SessionManager::SignOut readAuthProvider()
{
    // Read before the user's state is cleared: without a started core nothing is touched.
    if (!Lv::isStarted())
        throw StateError("Lv.start() has not completed");
    AuthProvider *auth = &AuthProvider::instance();
    return [auth] { return auth->logout(); };
}

std::array<SessionManager::StepAction, SessionManager::kStepCount> defaultSteps()
{
    // Each step resets its holder if it was ever made.
    using Step = SessionManager::Step;
    std::array<SessionManager::StepAction, SessionManager::kStepCount> steps;
    steps[int(Step::profile)] = [] { if (auto *h = GlobalProviders::existing<ProfileProvider>()) h->reset(); };
    steps[int(Step::payment)] = [] { if (auto *h = GlobalProviders::existing<PaymentController>()) h->reset(); };
    steps[int(Step::homeFeed)] = [] { if (auto *h = GlobalProviders::existing<HomeProvider>()) h->reset(); };
    steps[int(Step::watchlist)] = [] { if (auto *h = GlobalProviders::existing<WatchlistProvider>()) h->clearItems(); };
    steps[int(Step::notifications)] = [] { if (auto *h = GlobalProviders::existing<NotificationProvider>()) h->clearData(); };
    steps[int(Step::shell)] = [] { if (auto *h = GlobalProviders::existing<ShellProvider>()) h->resetToInitialState(); };
    return steps;
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

SessionManager &SessionManager::instance()
{
    static SessionManager *manager = new SessionManager;
    return *manager;
}

SessionManager *SessionManager::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

std::array<SessionManager::StepAction, SessionManager::kStepCount> &SessionManager::steps()
{
    static std::array<StepAction, kStepCount> steps = defaultSteps();
    return steps;
}

void SessionManager::registerStep(Step step, StepAction action)
{
    steps()[int(step)] = std::move(action);
}

void SessionManager::setImageCacheClear(ImageCacheClear clear)
{
    s_imageCacheClear = std::move(clear);
}

void SessionManager::setAuthReader(AuthReader reader)
{
    s_authReader = std::move(reader);
}

void SessionManager::restoreDefaults()
{
    steps() = defaultSteps();
    s_imageCacheClear = {};
    s_authReader = {};
}

void SessionManager::clearUserState()
{
    // Answers still under way belong to the user being cleared.
    UserGeneration::advance();

    std::optional<QString> error;
    try {
        error = s_imageCacheClear ? s_imageCacheClear() : clearImageCaches();
    } catch (...) {
        error = describe(std::current_exception());
    }
    if (error) {
        qDebug().noquote() << QStringLiteral("Error clearing user state: ") + *error;
        return;
    }

    for (const StepAction &step : steps()) {
        if (!step)
            continue; // that holder was never created
        try {
            step();
        } catch (...) {
            // One holder's failure must not keep the next user's state dirty.
        }
    }
}

QCoro::Task<> SessionManager::runLogout(QPointer<QObject> context, bool hasContext)
{
    try {
        const SignOut signOut = s_authReader ? s_authReader() : readAuthProvider();
        clearUserState();
        co_await signOut();
        // Requests started while signing out were still the old user's.
        UserGeneration::advance();
        if (hasContext && !context)
            co_return;
        RootNavigator::instance().replaceAll(RootNavigator::Screen::CinematicAuthScreen, 500);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Error during session logout: ") + describe(std::current_exception());
    }
}

void SessionManager::logout(QObject *context)
{
    fireAndForget(runLogout(QPointer<QObject>(context), context != nullptr), QStringLiteral("Logout"));
}

} // namespace lv
