#pragma once

#include <QObject>

namespace lv {

// Tells the rest of the application that a player page has closed, after its
// last progress save. Process-wide and never closed; those connected when an
// id is published get it, later listeners miss it.
class PlaybackEvents : public QObject
{
    Q_OBJECT

public:
    static PlaybackEvents &instance();
    static void notifyClosed(qint64 contentId);

Q_SIGNALS:
    void closed(qint64 contentId);

private:
    PlaybackEvents() = default;
};

} // namespace lv
