#pragma once

#include <QObject>
#include <QQmlEngine>

namespace lv {

class ProfileProvider;

// The sessions tab's state: it asks for the list the first time the tab is in
// view, and again each time it comes into view after a failed load (or on
// retry); it ends sessions with a toast for each answer. Toasts come only
// while the screen lives.
class ActiveSessionsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Whether the sessions tab is the one in view (profile mode, tab 1).
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool asked READ asked NOTIFY shownChanged)

public:
    explicit ActiveSessionsState(QObject *parent = nullptr);

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    bool asked() const { return m_asked; }

    // The error view's button.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void revoke(qint64 sessionId);
    Q_INVOKABLE void revokeAllOthers();

Q_SIGNALS:
    void shownChanged();

private:
    void fetch();

    ProfileProvider &m_profile;
    bool m_shown = false;
    bool m_asked = false;
};

} // namespace lv
