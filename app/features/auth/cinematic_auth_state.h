#pragma once

#include "auth_error.h"
#include "easy_login_ticket_state.h"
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
    // The code form: send (0), verify (1), register (2).
    Q_PROPERTY(int codeStep READ codeStep NOTIFY changed)
    Q_PROPERTY(QString codeIdentifier READ codeIdentifier WRITE setCodeIdentifier NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString registerPassword READ registerPassword WRITE setRegisterPassword NOTIFY changed)
    Q_PROPERTY(QString gender READ gender WRITE setGender NOTIFY changed)
    Q_PROPERTY(bool registerObscured READ registerObscured NOTIFY changed)
    Q_PROPERTY(QString codeHint READ codeHint NOTIFY changed)
    Q_PROPERTY(bool canRunCodeStep READ canRunCodeStep NOTIFY changed)
    // The reset form: request (0), confirm (1), new password (2).
    Q_PROPERTY(int resetStep READ resetStep NOTIFY changed)
    Q_PROPERTY(QString resetCode READ resetCode WRITE setResetCode NOTIFY changed)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY changed)
    Q_PROPERTY(bool resetObscured READ resetObscured NOTIFY changed)
    Q_PROPERTY(bool canRunResetStep READ canRunResetStep NOTIFY changed)
    Q_PROPERTY(lv::EasyLoginTicketState *easyLogin READ easyLogin CONSTANT)
    // The intro loop's player, made on first read.
    Q_PROPERTY(lv::MediaKitEngine *player READ player CONSTANT)

public:
    enum class AuthMode { Login, Code, ForgotPassword, EasyLogin };
    Q_ENUM(AuthMode)

    // What a key that reached the screen does. Consume: taken, nothing happens.
    enum class KeyAction { NotHandled, FocusScreen, ToggleMute, CloseForm, OpenForm, FocusForm, Consume };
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
    // Starts the intro loop, the application's own file, on the player.
    Q_INVOKABLE void playIntro();

    int codeStep() const { return m_codeStep; }
    QString codeIdentifier() const { return m_codeIdentifier; }
    void setCodeIdentifier(const QString &text) { setField(m_codeIdentifier, text); }
    QString code() const { return m_code; }
    void setCode(const QString &text) { setField(m_code, text); }
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &text) { setField(m_displayName, text); }
    QString username() const { return m_username; }
    void setUsername(const QString &text) { setField(m_username, text); }
    QString registerPassword() const { return m_registerPassword; }
    void setRegisterPassword(const QString &text) { setField(m_registerPassword, text); }
    QString gender() const { return m_gender; }
    // "male" or "female"; anything else is ignored.
    void setGender(const QString &gender);
    bool registerObscured() const { return m_registerObscured; }
    QString codeHint() const;
    bool canRunCodeStep() const;
    const std::optional<RegistrationRequired> &registration() const { return m_registration; }

    int resetStep() const { return m_resetStep; }
    QString resetCode() const { return m_resetCode; }
    void setResetCode(const QString &text) { setField(m_resetCode, text); }
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &text) { setField(m_newPassword, text); }
    bool resetObscured() const { return m_resetObscured; }
    bool canRunResetStep() const;
    QString resetTicket() const { return m_resetTicket; }

    EasyLoginTicketState *easyLogin() const { return m_easyLogin; }

    // Handles a key-down that reached the screen; true when handled.
    Q_INVOKABLE bool handleKey(int key, bool focusOnScreen);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void showForm();
    Q_INVOKABLE void closeForm();
    Q_INVOKABLE void changeForm(lv::CinematicAuthState::AuthMode mode);
    Q_INVOKABLE void toggleObscured(const QString &which);
    // The password form's sign-in (its button and Enter in its fields).
    Q_INVOKABLE void signIn();
    // The code form's main button and Enter in its fields; its back button.
    Q_INVOKABLE void runCodeStep();
    Q_INVOKABLE void codeBack();
    // The reset form's main button and Enter in its field; its back button.
    Q_INVOKABLE void runResetStep();
    Q_INVOKABLE void resetBack();
    // The resend button of the code and reset forms.
    Q_INVOKABLE void resendCode();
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
    // Only the verify step passes the session to replace on to the service.
    [[nodiscard]] QCoro::Task<> runCodeStep(std::optional<qint64> replaceSessionId);
    [[nodiscard]] QCoro::Task<> runResetStepTask();
    [[nodiscard]] QCoro::Task<> resend();

Q_SIGNALS:
    void changed();
    // The keyboard focus goes back to the screen itself.
    void focusScreenRequested();
    // The keys go to the shown form's first control: another form chosen by
    // the forms' buttons, or an arrow on the screen.
    void focusFormRequested();

private:
    using Retry = std::function<QCoro::Task<>(qint64)>;
    [[nodiscard]] QCoro::Task<> handleError(AuthError error, Retry retry);
    [[nodiscard]] QCoro::Task<> runResendCountdown(quint64 generation);
    // Sends a code to the code identifier: toast and countdown on success.
    [[nodiscard]] QCoro::Task<std::optional<AuthError>> sendCode();
    [[nodiscard]] QCoro::Task<std::optional<AuthError>> requestReset();
    // A code was asked for: its message as a toast and the countdown, or the error.
    [[nodiscard]] QCoro::Task<std::optional<AuthError>> codeSent(QCoro::Task<AuthOutcome<OtpSent>> sending);
    void setField(QString &field, const QString &text);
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

    int m_codeStep = 0;
    std::optional<RegistrationRequired> m_registration;
    QString m_codeIdentifier;
    QString m_code;
    QString m_displayName;
    QString m_username;
    QString m_registerPassword;
    QString m_gender = QStringLiteral("male");
    bool m_registerObscured = true;

    int m_resetStep = 0;
    QString m_resetTicket;
    QString m_resetCode;
    QString m_newPassword;
    bool m_resetObscured = true;

    EasyLoginTicketState *m_easyLogin = nullptr;
};

} // namespace lv
