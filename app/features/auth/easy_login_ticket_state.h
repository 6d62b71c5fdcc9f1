#pragma once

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

// The sign-in side of easy login: the ticket shown as QR code and short code,
// its poll and its 1 s tick, the automatic renewals, the offline line and the
// expired view. Answers for a ticket that is no longer the current one are
// dropped, and the hand-over happens once however many polls say completed.
class EasyLoginTicketState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the sign-in screen's state")
    Q_PROPERTY(bool hasTicket READ hasTicket NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool expired READ expired NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(QString approveUrl READ approveUrl NOTIFY changed)
    Q_PROPERTY(QString shortCode READ shortCode NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)

public:
    static constexpr int kMaxAutoRenewals = 3;

    // What the screen tells the ticket: whether it is still shown, whether the
    // easy-login form is the one in view, and how to leave for the main shell.
    struct Screen
    {
        std::function<bool()> shown;
        std::function<bool()> formVisible;
        std::function<void()> handOver;
    };

    EasyLoginTicketState(AuthProvider &auth, Screen screen, QObject *parent = nullptr);
    ~EasyLoginTicketState() override;

    // Expiry and the remaining time are read on this clock, and the timers wait
    // on it; by default the service-corrected clock of the core, so a device
    // clock that runs ahead does not expire a ticket at its first tick.
    void setClock(Clock &clock) { m_clock = &clock; }

    bool hasTicket() const { return m_ticket.has_value(); }
    bool loading() const { return m_loading; }
    bool expired() const { return m_expired; }
    bool offline() const { return m_offline; }
    QString approveUrl() const { return m_ticket ? m_ticket->approveUrl : QString(); }
    QString shortCode() const { return m_ticket ? m_ticket->shortCode : QStringLiteral("------"); }
    QString remainingText() const;
    int autoRenewCount() const { return m_autoRenewCount; }
    const std::optional<EasyLoginTicket> &ticket() const { return m_ticket; }
    // The poll interval used: the ticket's, but never under 1 s.
    static qint64 pollIntervalMs(const EasyLoginTicket &ticket);
    // Minutes and two-digit seconds; "0:00" once past.
    static QString remaining(qint64 msLeft);

    // Entering the form: three renewals anew, then a ticket.
    void enter();
    // The expired view's button; the renewal count stays.
    Q_INVOKABLE void regenerate();
    void cancelTimers();

    [[nodiscard]] QCoro::Task<> startTicket();

Q_SIGNALS:
    void changed();

private:
    void startTimers();
    [[nodiscard]] QCoro::Task<> runTick(quint64 generation);
    [[nodiscard]] QCoro::Task<> runPoll(quint64 generation);
    [[nodiscard]] QCoro::Task<> poll(quint64 serial, EasyLoginTicket ticket);
    void handleExpiry();
    void handOver();
    bool shown() const { return m_screen.shown(); }
    bool formVisible() const { return m_screen.shown() && m_screen.formVisible(); }
    Clock &clock() const;
    void notify() { Q_EMIT changed(); }

    QPointer<AuthProvider> m_auth;
    Screen m_screen;
    Clock *m_clock = nullptr;
    std::optional<EasyLoginTicket> m_ticket;
    quint64 m_ticketSerial = 0;     // which ticket an answer is for
    quint64 m_startSerial = 0;      // which start an answer is for
    quint64 m_timerGeneration = 0;  // a new value stops both timers
    bool m_loading = false;
    bool m_expired = false;
    bool m_offline = false;
    bool m_handedOver = false;
    int m_autoRenewCount = 0;
};

} // namespace lv
