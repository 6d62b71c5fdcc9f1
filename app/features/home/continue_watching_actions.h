#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>

namespace lv {

// What a continue-watching card starts outside itself: the player page at the
// resume point and a series' episodes page.
class ContinueWatchingActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ContinueWatchingActions(QObject *parent = nullptr) : QObject(parent) { }

    // `item` is a ContinueWatchingItemModel; its season and episode, when
    // given, are where playback resumes. False when the page could not open.
    Q_INVOKABLE static bool playDirectly(const QVariant &item);
    // Opens the series' episodes page, or shows that operation's toast by
    // `context`; `done` is called afterwards while `context` exists.
    Q_INVOKABLE static void openEpisodes(QObject *context, const QVariant &item, const QJSValue &done);
};

} // namespace lv
