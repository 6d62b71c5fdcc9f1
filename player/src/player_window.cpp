/*
 * Puts a QWindow into full screen and back, and passes its state changes on; the current state is
 * read from the window on each call, not kept here.
 */
#include "player_window.h"

namespace lv {

QWindowPlayerWindow::QWindowPlayerWindow(QWindow *window, QObject *parent) : PlayerWindow(parent), m_window(window)
{
    if (m_window)
        connect(m_window, &QWindow::windowStateChanged, this, &PlayerWindow::fullScreenChanged);
}

bool QWindowPlayerWindow::isFullScreen() const
{
    return m_window && m_window->windowStates().testFlag(Qt::WindowFullScreen);
}

bool QWindowPlayerWindow::setFullScreen(bool on)
{
    if (!m_window)
        return false;
    if (on == isFullScreen())
        return true;
    if (on) {
        // Entering is the one moment to take it; a repeated request has returned above.
        m_before = m_window->windowStates();
        m_window->showFullScreen();
    } else if (m_before.testFlag(Qt::WindowMaximized)) {
        m_window->showMaximized();
    } else {
        m_window->showNormal();
    }
    return true;
}

} // namespace lv
