#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace lv {

// The window the player page may put into full screen. The player's flag
// follows what the window reports, so a switch the window refused does not
// leave the flag saying otherwise.
class PlayerWindow : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isFullScreen() const = 0;
    // Asks for the state; false when the window could not be asked.
    virtual bool setFullScreen(bool on) = 0;

Q_SIGNALS:
    void fullScreenChanged();
};

// A top-level QWindow; leaving full screen gives back the state it had before.
class QWindowPlayerWindow final : public PlayerWindow
{
    Q_OBJECT

public:
    explicit QWindowPlayerWindow(QWindow *window, QObject *parent = nullptr);

    bool isFullScreen() const override;
    bool setFullScreen(bool on) override;

private:
    QPointer<QWindow> m_window;
    Qt::WindowStates m_before = Qt::WindowMaximized;
};

} // namespace lv
