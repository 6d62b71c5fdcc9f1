/*
 * Keeps the state of the current toast and the list of hosts that can draw it. The show methods
 * pick a host by the context's window and end in display(), which fills the fields, starts the
 * timer and emits changed() so that bindings read them again. The toast ends in hide(), reached
 * through the timer, the action or the loss of its host. A host must be registered first, or
 * showing returns false.
 */
#include "utils/toast_utils.h"

#include <QDebug>
#include <QQuickWindow>

namespace lv {

namespace {

constexpr int kShortMs = 4000;
constexpr int kWithActionMs = 7000;

QQuickWindow *windowOf(QObject *object)
{
    if (auto *item = qobject_cast<QQuickItem *>(object))
        return item->window();
    if (auto *window = qobject_cast<QQuickWindow *>(object))
        return window;
    return nullptr;
}

} // namespace

ToastUtils &ToastUtils::instance()
{
    static auto *toasts = new ToastUtils;
    return *toasts;
}

ToastUtils *ToastUtils::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

ToastUtils::ToastUtils()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ToastUtils::hide);
}

void ToastUtils::registerHost(QQuickItem *host)
{
    if (!host)
        return;
    // Registering again moves a host to the end instead of listing it twice; the last one is the
    // fallback in hostFor().
    m_hosts.removeAll(host);
    m_hosts.append(host);
    // QPointers to the host are already null when destroyed() is emitted, so the dead entry is
    // removed as nullptr, and a null m_host means the toast's own host has gone.
    connect(host, &QObject::destroyed, this, [this] {
        m_hosts.removeAll(nullptr);
        if (!m_host && m_visible)
            hide();
    });
}

void ToastUtils::unregisterHost(QQuickItem *host)
{
    m_hosts.removeAll(host);
    if (m_host == host)
        hide();
}

QQuickItem *ToastUtils::hostFor(QObject *context)
{
    m_hosts.removeAll(nullptr);
    if (QQuickWindow *window = windowOf(context)) {
        // Newest first: of two hosts in one window, the one registered later draws the toast.
        for (auto it = m_hosts.crbegin(); it != m_hosts.crend(); ++it) {
            if ((*it)->window() == window)
                return *it;
        }
    }
    return m_hosts.isEmpty() ? nullptr : m_hosts.last().data();
}

bool ToastUtils::show(QObject *context, const QString &message, ToastOptions options)
{
    return display(hostFor(context), message, options.actionLabel, options.isError,
                   std::move(options.onActionPressed));
}

bool ToastUtils::show(QObject *context, const QString &message, const QJSValue &options)
{
    QString label;
    bool isError = false;
    std::function<void()> action;
    if (options.isObject()) {
        const QJSValue labelValue = options.property(QStringLiteral("actionLabel"));
        // toString() would turn a missing label into the text "undefined" or "null".
        if (!labelValue.isUndefined() && !labelValue.isNull())
            label = labelValue.toString();
        isError = options.property(QStringLiteral("isError")).toBool();
        const QJSValue callback = options.property(QStringLiteral("onActionPressed"));
        if (callback.isCallable()) {
            action = [callback]() mutable {
                const QJSValue result = callback.call();
                if (result.isError())
                    qWarning().noquote() << "Toast action failed:" << result.toString();
            };
        }
    }
    return display(hostFor(context), message, label, isError, std::move(action));
}

bool ToastUtils::showError(const QString &message, QObject *context)
{
    return show(context, message, ToastOptions{{}, true, {}});
}

bool ToastUtils::showSuccess(const QString &message, QObject *context)
{
    return show(context, message, ToastOptions{{}, false, {}});
}

bool ToastUtils::showWarning(const QString &message, QObject *context)
{
    return show(context, message, ToastOptions{{}, true, {}});
}

bool ToastUtils::display(QQuickItem *host, const QString &message, const QString &actionLabel, bool isError,
                         std::function<void()> action)
{
    if (!host)
        return false;
    // A new toast replaces the one on screen at once.
    m_timer.stop();
    m_host = host;
    m_message = message;
    m_isError = isError;
    m_actionLabel = actionLabel;
    m_hasAction = !actionLabel.isEmpty() && bool(action);
    m_action = m_hasAction ? std::move(action) : std::function<void()>();
    m_durationMs = actionLabel.isEmpty() ? kShortMs : kWithActionMs;
    m_visible = true;
    ++m_serial;
    // A scale of 0.0001 turns 4000 ms into 0.4, cut to 0 and raised to 1; m_durationMs itself
    // stays unscaled.
    m_timer.start(qMax(1, int(m_durationMs * m_durationScale)));
    Q_EMIT changed();
    return true;
}

void ToastUtils::triggerAction()
{
    if (!m_visible || !m_hasAction)
        return;
    // Taken out first because hide() clears m_action; run last so that a toast shown by the action
    // is not hidden again.
    std::function<void()> action = std::move(m_action);
    hide();
    if (action)
        action();
}

void ToastUtils::hide()
{
    m_timer.stop();
    // Dropped even when no toast is visible, which releases whatever the callback captured; the
    // message and host stay set.
    m_action = {};
    if (!m_visible)
        return;
    m_visible = false;
    m_hasAction = false;
    Q_EMIT changed();
}

void ToastUtils::reset()
{
    hide();
    m_hosts.clear();
    m_host = nullptr;
    m_message.clear();
    m_actionLabel.clear();
    m_isError = false;
    m_durationMs = 0;
    m_durationScale = 1.0;
    // hide() signals only when a toast was visible, and does so before these fields are cleared.
    Q_EMIT changed();
}

} // namespace lv
