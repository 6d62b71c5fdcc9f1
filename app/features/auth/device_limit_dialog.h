#pragma once

#include "models/auth_models.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QQmlEngine>

#include <optional>

namespace lv {

// The sessions of a device-limit refusal as the dialog lists them, and the
// user's answer: a session to sign out, or nothing.
class DeviceLimitChoice : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by pickSessionToReplace")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum Role { SessionIdRole = Qt::UserRole + 1, TitleRole, SubtitleRole };

    explicit DeviceLimitChoice(SessionLimit limit, QObject *parent = nullptr);

    QString message() const { return m_limit.message; }
    int count() const { return int(m_limit.sessions.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The device's name, else its model, else its platform, else "unknown device".
    static QString titleOf(const UserSession &session);
    // Platform, last seen and "online", those present, joined by " · ".
    static QString subtitleOf(const UserSession &session);

    Q_INVOKABLE void choose(qint64 sessionId);
    Q_INVOKABLE void cancel();
    bool isDone() const { return m_done; }
    const std::optional<qint64> &result() const { return m_result; }

Q_SIGNALS:
    void finished();

private:
    SessionLimit m_limit;
    std::optional<qint64> m_result;
    bool m_done = false;
};

// Shows the device-limit dialog over the root screen on show; completes with
// the chosen session's id, or nothing when the user cancels (the button, a
// click outside, Escape) or another screen takes that screen's place.
[[nodiscard]] QCoro::Task<std::optional<qint64>> pickSessionToReplace(SessionLimit limit);

} // namespace lv
