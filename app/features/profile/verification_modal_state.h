#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

namespace lv {

class ProfileProvider;

// What the verification dialog is opened for.
namespace ModalType {
Q_NAMESPACE
QML_ELEMENT
enum Value { VerifyPhone, VerifyEmail, ChangePassword };
Q_ENUM_NS(Value)
} // namespace ModalType

// The verification dialog's state, from its opening to its closing: the code
// step with its 120 s resend countdown, the busy flag, and the calls into the
// profile state. After dispose() (the dialog closed) answers change nothing
// and show no toast.
class VerificationModalState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lv::ModalType::Value modalType READ modalType WRITE setModalType NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int icon READ icon NOTIFY changed)
    Q_PROPERTY(QString introText READ introText NOTIFY changed)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
    // mm:ss
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    // The countdown's tick; tests stop the timer and call tick() themselves.
    Q_PROPERTY(int tickIntervalMs READ tickIntervalMs WRITE setTickIntervalMs NOTIFY changed)

public:
    static constexpr int kCountdownSeconds = 120;

    explicit VerificationModalState(QObject *parent = nullptr);
    ~VerificationModalState() override;

    ModalType::Value modalType() const { return m_type; }
    void setModalType(ModalType::Value type);
    QString title() const;
    int icon() const;
    QString introText() const;
    bool codeSent() const { return m_codeSent; }
    bool busy() const { return m_busy; }
    int countdown() const { return m_countdown; }
    QString countdownText() const;
    QString primaryLabel() const;
    int tickIntervalMs() const { return m_timer.interval(); }
    void setTickIntervalMs(int ms);

    // The primary button with the texts of the fields as typed.
    Q_INVOKABLE void primaryAction(const QString &code, const QString &currentPassword, const QString &newPassword);
    // "ارسال مجدد کد": only while the countdown is below 1.
    Q_INVOKABLE void resendAction();
    Q_INVOKABLE void tick();
    // The dialog is closing.
    Q_INVOKABLE void dispose();

    static QString channelOf(ModalType::Value type);

Q_SIGNALS:
    void changed();
    // The task is done: the dialog closes itself.
    void finished();

private:
    void setBusy(bool busy);
    void startCountdown();
    bool open() const { return !m_disposed; }

    ProfileProvider &m_profile;
    ModalType::Value m_type = ModalType::VerifyPhone;
    bool m_codeSent = false;
    bool m_busy = false;
    int m_countdown = kCountdownSeconds;
    bool m_disposed = false;
    QTimer m_timer;
};

} // namespace lv
