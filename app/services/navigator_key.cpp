/*
 * Reaches the QML RootNavigator singleton from C++ and drives its stack. Each call follows the
 * chain afresh: engine finds the QML engine, navigator gets the singleton through a small cached
 * probe object, and stack reads the view it holds. A missing link gives null, which showsSplash
 * and replaceAll turn into false.
 */
#include "services/navigator_key.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QQuickWindow>

namespace lv {

QQmlEngine *NavigatorKey::engine()
{
    // The pointer clears itself when the attached engine is destroyed, and the window search below
    // takes over again.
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
    // RootNavigator is a QML-file singleton, known to the engine by its module
    // import rather than by a type id: a tiny object of that engine hands it over.
    if (!s_probe || qmlEngine(s_probe) != qml) {
        // A probe made by another engine would hand over that engine's singleton.
        delete s_probe;
        QQmlComponent component(qml);
        component.setData("import QtQml\nimport Lumivor\nQtObject { readonly property QtObject navigator: RootNavigator }\n",
                          QUrl(QStringLiteral("qrc:/Lumivor/services/NavigatorKeyProbe.qml")));
        s_probe = component.create();
        // The probe stays null after a failure, so the next call tries again.
        if (!s_probe) {
            qDebug().noquote() << QStringLiteral("Root navigator not reachable: ") + component.errorString();
            return nullptr;
        }
        QQmlEngine::setObjectOwnership(s_probe, QQmlEngine::CppOwnership);
    }
    return s_probe->property("navigator").value<QObject *>();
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
    // The splash screen is recognised by its object name alone, so a new name in its QML must be
    // matched here.
    return top && top->objectName() == QLatin1String("splashScreen");
}

bool NavigatorKey::replaceAll(const QUrl &screen, int fadeMs)
{
    QObject *root = navigator();
    if (!root || !stack())
        return false;
    QVariant created;
    // QML functions take untyped parameters as QVariant, so each argument is wrapped to match the
    // signature.
    return QMetaObject::invokeMethod(root, "replaceAll", Q_RETURN_ARG(QVariant, created),
                                     Q_ARG(QVariant, QVariant(screen.toString())), Q_ARG(QVariant, QVariant(fadeMs)),
                                     Q_ARG(QVariant, QVariant(QVariantMap{})));
}

} // namespace lv
