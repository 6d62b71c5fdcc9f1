#include "services/navigator_key.h"

#include <QGuiApplication>
#include <QQmlProperty>
#include <QQuickWindow>

namespace lv {

QQmlEngine *NavigatorKey::engine()
{
    if (s_engine)
        return s_engine;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (QQmlEngine *engine = qmlEngine(window))
            return engine;
    }
    return nullptr;
}

QObject *NavigatorKey::navigator()
{
    QQmlEngine *qml = engine();
    if (!qml)
        return nullptr;
    // The type is known once the module was imported, which the root view does.
    const int type = qmlTypeId("Lumivor", 1, 0, "RootNavigator");
    if (type < 0)
        return nullptr;
    return qml->singletonInstance<QObject *>(type);
}

QQuickItem *NavigatorKey::stack()
{
    QObject *root = navigator();
    return root ? qobject_cast<QQuickItem *>(root->property("stack").value<QObject *>()) : nullptr;
}

bool NavigatorKey::showsSplash()
{
    QQuickItem *view = stack();
    if (!view)
        return false;
    const auto *top = view->property("currentItem").value<QObject *>();
    return top && top->objectName() == QLatin1String("splashScreen");
}

bool NavigatorKey::replaceAll(const QUrl &screen, int fadeMs)
{
    QObject *root = navigator();
    if (!root || !stack())
        return false;
    QVariant created;
    return QMetaObject::invokeMethod(root, "replaceAll", Q_RETURN_ARG(QVariant, created),
                                     Q_ARG(QVariant, QVariant(screen.toString())), Q_ARG(QVariant, QVariant(fadeMs)),
                                     Q_ARG(QVariant, QVariant(QVariantMap{})));
}

} // namespace lv
