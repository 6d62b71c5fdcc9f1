#pragma once

#include "auth_error.h"
#include "media_kit_engine.h"
#include "models/auth_models.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <optional>

namespace lv {

class AuthProvider;
class Clock;

// The sign-in screen's state: idle with the intro video or the glass panel with
// one of the forms, the keys the screen itself handles, the forms' fields and
// steps, the resend countdown, the error handling with the device choice, and
// the hand-over to the main shell. Made and dropped with its screen.
class CinematicAuthState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool formShown READ formShown NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(lv::CinematicAuthState::AuthMode mode READ mode NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString loginIdentifier READ loginIdentifier WRITE setLoginIdentifier NOTIFY changed)
    Q_PROPERTY(QString loginPassword READ loginPassword WRITE setLoginPassword NOTIFY changed)
    Q_PROPERTY(bool loginObscured READ loginObscured NOTIFY changed)
    Q_PROPERTY(bool canSignIn READ canSignIn NOTIFY changed)
    Q_PROPERTY(int resendSecondsLeft READ resendSecondsLeft NOTIFY changed)
    Q_PROPERTY(QString resendText READ resendText NOTIFY changed)
    // The intro loop's player, made on first read.
    Q_PROPERTY(lv::MediaKitEngine *player READ player CONSTANT)
    Q_PROPERTY(QUrl introVideo READ introVideo CONSTANT)

public:
    enum class AuthMode { Login, Code, ForgotPassword, EasyLogin };
    Q_ENUM(AuthMode)

    // What a key that reached the screen does.
    enum class KeyAction { NotHandled, FocusScreen, ToggleMute, CloseForm, OpenForm };
    Q_ENUM(KeyAction)

    explicit CinematicAuthState(QObject *parent = nullptr);
    ~CinematicAuthState() override;

    // The key routing: `focusOnScreen` when the screen itself (or nothing) has
    // the keyboard focus, not a field or a control of the form.
    static KeyAction routeKey(int key, bool focusOnScreen, bool formShown);
    // Modifiers, locks, Tab, function keys, media and volume keys and the like
    // never open the form.
    static bool isIgnoredKey(int key);

    bool formShown() const { return m_formShown; }
    bool muted() const { return m_muted; }
    AuthMode mode() const { return m_mode; }
    bool busy() const;
    QString loginIdentifier() const { return m_loginIdentifier; }
    void setLoginIdentifier(const QString &text);
    QString loginPassword() const { return m_loginPassword; }
    void setLoginPassword(const QString &text);
    bool loginObscured() const { return m_loginObscured; }
    bool canSignIn() const;
    int resendSecondsLeft() const { return m_resendSecondsLeft; }
    QString resendText() const;
    MediaKitEngine *player();
    QUrl introVideo() const;

    // Handles a key-down that reached the screen; true when handled.
    Q_INVOKABLE bool handleKey(int key, bool focusOnScreen);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void showForm();
    Q_INVOKABLE void closeForm();
    Q_INVOKABLE void changeForm(lv::CinematicAuthState::AuthMode mode);
    Q_INVOKABLE void toggleObscured(const QString &which);
    // The password form's sign-in (its button and Enter in its fields).
    Q_INVOKABLE void signIn();
    // Stops the timers and the player; nothing changes afterwards.
    Q_INVOKABLE void dispose();

    // The resend countdown, shared by the code and reset forms.
    void startResendCountdown(qint64 seconds);

    // Seams: the clock of the countdowns, the device choice, the hand-over.
    using SessionPicker = std::function<QCoro::Task<std::optional<qint64>>(SessionLimit)>;
    void setClock(Clock &clock) { m_clock = &clock; }
    void setSessionPicker(SessionPicker picker) { m_picker = std::move(picker); }
    void setHandOver(std::function<void()> handOver) { m_handOver = std::move(handOver); }

    [[nodiscard]] QCoro::Task<> runSignIn(std::optional<qint64> replaceSessionId);

Q_SIGNALS:
    void changed();
    // The keyboard focus goes back to the screen itself.
    void focusScreenRequested();

private:
    using Retry = std::function<QCoro::Task<>(qint64)>;
    [[nodiscard]] QCoro::Task<> handleError(AuthError error, Retry retry);
    [[nodiscard]] QCoro::Task<> runResendCountdown(quint64 generation);
    void handOver();
    void cancelEasyLoginTimers();
    bool shown() const { return !m_disposed; }
    AuthProvider &auth() const;
    void notify() { Q_EMIT changed(); }

    QPointer<AuthProvider> m_auth;
    Clock *m_clock;
    SessionPicker m_picker;
    std::function<void()> m_handOver;
    MediaKitEngine *m_player = nullptr;

    bool m_disposed = false;
    bool m_formShown = false;
    bool m_muted = true;
    AuthMode m_mode = AuthMode::Login;
    QString m_loginIdentifier;
    QString m_loginPassword;
    bool m_loginObscured = true;
    int m_resendSecondsLeft = 0;
    quint64 m_resendGeneration = 0;
};

} // namespace lv
