#pragma once

#include <QPointer>
#include <QQuickWindow>

class QQmlApplicationEngine;

namespace lv {

// Sets up the media engine and the one application window.
class Injector
{
public:
    static constexpr int kMinimumWidth = 950;
    static constexpr int kMinimumHeight = 650;

    // The window: options applied, then maximised, shown and focused; the media
    // engine opens after its first frame.
    static bool init(QQmlApplicationEngine &engine, QString *error);
    // The window, created with its options when it does not exist yet (the
    // failure screen can need it before init ran).
    static QQuickWindow *window(QQmlApplicationEngine &engine, QString *error = nullptr);

private:
    static inline QPointer<QQuickWindow> s_window;
};

} // namespace lv
