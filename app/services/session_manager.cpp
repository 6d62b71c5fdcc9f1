#include "services/session_manager.h"

#include "services/root_navigator.h"
#include "support/fire_and_forget.h"
#include "utils/image_cache.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

namespace lv {

namespace {

// Kept in one function's static: the composition registers before main().
struct Parts
{
    SessionManager::Steps composedSteps;
    SessionManager::AuthReader composedReader;
    SessionManager::Steps steps;
    SessionManager::ImageCacheClear imageCacheClear;
    SessionManager::AuthReader authReader;
};

Parts &parts()
{
    static Parts p;
    return p;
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

void SessionManager::compose(Steps steps, AuthReader reader)
{
    parts().composedSteps = steps;
    parts().composedReader = reader;
    parts().steps = std::move(steps);
    parts().authReader = std::move(reader);
}

void SessionManager::registerStep(Step step, StepAction action)
{
    parts().steps[int(step)] = std::move(action);
}

void SessionManager::setImageCacheClear(ImageCacheClear clear)
{
    parts().imageCacheClear = std::move(clear);
}

void SessionManager::setAuthReader(AuthReader reader)
{
    parts().authReader = std::move(reader);
}

void SessionManager::restoreDefaults()
{
    parts().steps = parts().composedSteps;
    parts().imageCacheClear = {};
    parts().authReader = parts().composedReader;
}

void SessionManager::clearUserState()
{
    // Answers still under way belong to the user being cleared.
    UserGeneration::advance();

    // The images of the user being cleared: Qt Quick's memory cache as far as
    // Qt lets go of it (images on screen stay) and the shared disk cache.
    std::optional<QString> error;
    try {
        const ImageCacheClear &clear = parts().imageCacheClear;
        error = clear ? clear() : ImageCache::clearAll();
    } catch (...) {
        error = describe(std::current_exception());
    }

    // Every holder even when the images failed: one failure must not keep the
    // next user's state dirty.
    for (const StepAction &step : parts().steps) {
        if (!step)
            continue; // that holder was never created
        try {
            step();
        } catch (...) {
        }
    }
    if (error)
        qDebug().noquote() << QStringLiteral("Error clearing user state: ") + *error;
}

QCoro::Task<> SessionManager::runLogout(QPointer<QObject> context, bool hasContext)
{
    try {
        if (!parts().authReader)
            throw std::logic_error("no sign-out was composed");
        const SignOut signOut = parts().authReader();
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
