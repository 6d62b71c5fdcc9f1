#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <array>
#include <functional>
#include <optional>

namespace lv {

// Which signed-in user the application's data belongs to. Every per-user reset
// moves it on. A holder takes a ticket before it asks the service for the
// user's data and drops the answer when the ticket is no longer current, so one
// user's answers never land in the next user's state.
class UserGeneration
{
public:
    class Ticket
    {
    public:
        bool isCurrent() const { return m_value == UserGeneration::current(); }

    private:
        friend class UserGeneration;
        explicit Ticket(quint64 value) : m_value(value) { }
        quint64 m_value;
    };

    static Ticket ticket() { return Ticket(s_current); }
    static quint64 current() { return s_current; }
    static void advance() { ++s_current; }

private:
    static inline quint64 s_current = 0;
};

// Resets what belongs to the signed-in user (on session expiry and at logout)
// and performs the logout. The composition root (app/main) gives it each
// holder's reset step and the sign-in holder's sign-out; a holder never
// created holds nothing to reset.
class SessionManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The holders' steps, in the order they run.
    enum class Step { profile, payment, homeFeed, watchlist, notifications, shell };
    static constexpr int kStepCount = 6;

    // A step reads its holder and resets it; it may throw (no holder, a failure):
    // that is ignored and the next step runs.
    using StepAction = std::function<void()>;
    // Empties the in-memory image cache; the error text when it failed.
    using ImageCacheClear = std::function<std::optional<QString>()>;
    // Logout's view of the sign-in state holder: reading it may throw; the
    // action it returns signs out at the service and ends the core session.
    using SignOut = std::function<QCoro::Task<>()>;
    using AuthReader = std::function<SignOut()>;

    using Steps = std::array<StepAction, kStepCount>;

    static SessionManager &instance();
    static SessionManager *create(QQmlEngine *, QJSEngine *);

    // The composition's steps and sign-out, which restoreDefaults() gives back.
    static void compose(Steps steps, AuthReader reader);
    // Tests change one part at a time.
    static void registerStep(Step step, StepAction action);
    static void setImageCacheClear(ImageCacheClear clear);
    static void setAuthReader(AuthReader reader);
    // Back to the composition's steps, image clearing and sign-out (tests).
    static void restoreDefaults();

    // The image cache first, then every registered step, each on its own; a
    // failure of the image cache is logged after the steps ran.
    static void clearUserState();
    // Reads the sign-in holder, clears the user state, signs out, and shows the
    // sign-in screen unless `context` (when given) is gone by then. Failures end
    // in the debug log; the steps after the failing one do not run.
    [[nodiscard]] static QCoro::Task<> runLogout(QPointer<QObject> context, bool hasContext);

    // The sidebar's logout; `context` is the view that asked.
    Q_INVOKABLE void logout(QObject *context = nullptr);

private:
    SessionManager() = default;
};

} // namespace lv
