#pragma once

#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace lv {

// What the title page's buttons start outside the page: the player, the
// episodes page and the watchlist toggle. Each reports back to the view that
// asked through its `done` callback, and only while that view still exists.
class TitleActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TitleActions(QObject *parent = nullptr) : QObject(parent) { }

    // The one way into the player from the title page.
    Q_INVOKABLE void openPlayer(qint64 contentId, const QString &title, const QString &titleEn) const;
    // Adds or removes the title at the service through the profile state, then
    // shows its message.
    Q_INVOKABLE void toggleWatchlist(QObject *context, qint64 contentId, const QJSValue &done) const;

    // A series' play button: its episodes page, or a toast by `context`.
    Q_INVOKABLE void openSeriesEpisodes(QObject *context, qint64 seriesId, const QString &title,
                                        const QString &poster, const QString &titleEn, const QJSValue &done) const;

    // Puts a text on the clipboard.
    Q_INVOKABLE void copyText(const QString &text) const;

    [[nodiscard]] static QCoro::Task<> toggleWatchlistTask(QPointer<QObject> context, qint64 contentId);
};

} // namespace lv
