#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include <functional>

namespace lv {

struct ToastOptions
{
    QString actionLabel;
    bool isError = false;
    std::function<void()> onActionPressed;
};

// Short notices at the bottom right of the window, one at a time. They are
// drawn by a ToastHost item (the root application places one); before any host
// exists a toast is dropped without a trace.
class ToastUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool isError READ isError NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY changed)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(int iconGlyph READ iconGlyph NOTIFY changed)
    Q_PROPERTY(QQuickItem *host READ host NOTIFY changed)
    // Grows with every toast shown, so a host can restart its entry animation.
    Q_PROPERTY(int serial READ serial NOTIFY changed)

public:
    static ToastUtils &instance();
    static ToastUtils *create(QQmlEngine *, QJSEngine *);

    // `context` picks the host in the same window; without one (or without a
    // host there) the root host is used. Returns whether a toast is shown.
    bool show(QObject *context, const QString &message, ToastOptions options);
    // From QML: options {actionLabel, isError, onActionPressed}.
    Q_INVOKABLE bool show(QObject *context, const QString &message, const QJSValue &options = QJSValue());
    Q_INVOKABLE bool showError(const QString &message, QObject *context = nullptr);
    Q_INVOKABLE bool showSuccess(const QString &message, QObject *context = nullptr);
    // A warning looks like an error.
    Q_INVOKABLE bool showWarning(const QString &message, QObject *context);

    // The action button: hides the toast, then runs the action.
    Q_INVOKABLE void triggerAction();
    Q_INVOKABLE void hide();

    // Hosts register themselves; the latest one is the root host.
    Q_INVOKABLE void registerHost(QQuickItem *host);
    Q_INVOKABLE void unregisterHost(QQuickItem *host);

    bool isVisible() const { return m_visible; }
    QString message() const { return m_message; }
    bool isError() const { return m_isError; }
    QString actionLabel() const { return m_actionLabel; }
    bool hasAction() const { return m_hasAction; }
    int durationMs() const { return m_durationMs; }
    int iconGlyph() const { return m_isError ? 0xEC7E : 0xEC32; }
    QQuickItem *host() const { return m_host; }
    int serial() const { return m_serial; }

    // Tests shorten the 4 s and 7 s durations by this factor.
    void setDurationScale(double scale) { m_durationScale = scale; }
    // Back to the state before any host or toast (tests).
    void reset();

Q_SIGNALS:
    void changed();

private:
    ToastUtils();
    QQuickItem *hostFor(QObject *context);
    bool display(QQuickItem *host, const QString &message, const QString &actionLabel, bool isError,
                 std::function<void()> action);

    QList<QPointer<QQuickItem>> m_hosts;
    QPointer<QQuickItem> m_host;
    QTimer m_timer;
    std::function<void()> m_action;
    QString m_message;
    QString m_actionLabel;
    bool m_visible = false;
    bool m_isError = false;
    bool m_hasAction = false;
    int m_durationMs = 0;
    int m_serial = 0;
    double m_durationScale = 1.0;
};

} // namespace lv
