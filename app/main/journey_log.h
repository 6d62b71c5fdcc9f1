#pragma once

// What a person would see, for tests that drive the real application from
// outside: the item with the active focus, the root screen, the shell page and
// each toast, one line each under "lv.journey" (off unless enabled with
// QT_LOGGING_RULES="lv.journey.debug=true"). Nothing else reads these lines.
#include "core/lv/global_providers.h"
#include "features/shell/shell_provider.h"
#include "services/root_navigator.h"
#include "utils/toast_utils.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <memory>

Q_LOGGING_CATEGORY(lvJourney, "lv.journey", QtWarningMsg)

namespace lv::journey {

inline QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// "focus type=<QML type> name=<objectName> control=<1 when Tab reaches it> text="<text>"
// path=<named ancestors, outermost first>", or "focus none". A field that hides
// what is typed (a password) shows no text.
inline QString describeFocus(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !item->window() || item == item->window()->contentItem())
        return QStringLiteral("focus none");
    static const QRegularExpression generated(QStringLiteral("(_QML(TYPE)?_\\d+)+$"));
    QString type = QString::fromLatin1(item->metaObject()->className());
    type.remove(generated);
    QStringList path;
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem())
        if (!up->objectName().isEmpty())
            path.prepend(up->objectName());
    // TextInput's echo modes: only Normal (0) shows the text.
    const QVariant echo = item->property("echoMode");
    const QVariant text = echo.isValid() && echo.toInt() != 0 ? QVariant() : item->property("text");
    return QStringLiteral("focus type=%1 name=%2 control=%3 text=\"%4\" path=%5")
        .arg(type, item->objectName(), item->activeFocusOnTab() ? QStringLiteral("1") : QStringLiteral("0"),
             text.typeId() == QMetaType::QString ? oneLine(text.toString()) : QString(), path.join(QLatin1Char('/')));
}

// Installs the hook once the application object exists; a no-op while the
// category is off.
inline void install()
{
    if (!lvJourney().isDebugEnabled())
        return;
    auto *app = qApp;
    // The line is written again when the focused control is disabled or
    // enabled in place (a send button while its request runs).
    auto watch = std::make_shared<QMetaObject::Connection>();
    QObject::connect(app, &QGuiApplication::focusObjectChanged, app, [watch](QObject *object) {
        qCDebug(lvJourney).noquote() << describeFocus(object);
        QObject::disconnect(*watch);
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            *watch = QObject::connect(item, &QQuickItem::activeFocusOnTabChanged, item, [item] {
                qCDebug(lvJourney).noquote() << describeFocus(item);
            });
        }
    });
    // The shell exists once its screen was built; its state is logged on each change.
    auto shellLine = std::make_shared<QString>();
    auto watchShell = [shellLine] {
        static QPointer<ShellProvider> watched;
        ShellProvider *shell = GlobalProviders::existing<ShellProvider>();
        if (!shell || watched == shell)
            return;
        watched = shell;
        auto log = [shell, shellLine] {
            const QString line = QStringLiteral("page %1 mode=%2 tab=%3 title=\"%4\"")
                                     .arg(shell->currentRouteName(), shell->sidebarModeText())
                                     .arg(shell->currentTabIndex())
                                     .arg(oneLine(shell->pageTitleText()));
            if (line != *shellLine)
                qCDebug(lvJourney).noquote() << (*shellLine = line);
        };
        QObject::connect(shell, &ShellProvider::changed, shell, log);
        log();
    };
    RootNavigator &root = RootNavigator::instance();
    QObject::connect(&root, &RootNavigator::screensChanged, app, [&root, watchShell] {
        qCDebug(lvJourney).noquote() << "screen" << QVariant::fromValue(root.topScreen()).toString();
        watchShell();
    });
    QObject::connect(app, &QGuiApplication::focusObjectChanged, app, watchShell);
    ToastUtils &toasts = ToastUtils::instance();
    auto serial = std::make_shared<int>(toasts.serial());
    QObject::connect(&toasts, &ToastUtils::changed, app, [&toasts, serial] {
        if (toasts.isVisible() && toasts.serial() != *serial)
            qCDebug(lvJourney).noquote() << (toasts.isError() ? "toast error" : "toast") << oneLine(toasts.message());
        *serial = toasts.serial();
    });
}

} // namespace lv::journey
