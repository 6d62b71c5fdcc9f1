#pragma once

#include <QObject>

namespace lv {

// Keeps the display from blanking while video plays: the desktop's screen
// saver inhibition over D-Bus here, the thread execution state on Windows.
// Where neither is available it does nothing.
class DisplayKeepAwake : public QObject
{
    Q_OBJECT

public:
    explicit DisplayKeepAwake(QObject *parent = nullptr);
    ~DisplayKeepAwake() override;

    void setActive(bool active);
    bool isActive() const { return m_active; }

private:
    void release();

    bool m_active = false;
    quint32 m_cookie = 0;   // of the D-Bus inhibition, 0 while none is held
    quint64 m_request = 0;  // the latest inhibit call; older answers are stale
};

} // namespace lv
