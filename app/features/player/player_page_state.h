#pragma once

#include "video_player_provider.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickItem>

#include <functional>
#include <memory>

namespace lv {

class PlayerPreferences;
class PlayerWindow;

// The player page's scope: makes the page's VideoPlayerProvider from the
// started core services when the page is built, and disposes it (the close
// sequence: full screen left, last save, player-closed event) when the page goes.
class PlayerPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(qint64 contentId MEMBER m_contentId)
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(int season MEMBER m_season)
    Q_PROPERTY(int episode MEMBER m_episode)
    // The page's item, for the window it may put into full screen.
    Q_PROPERTY(QQuickItem *view MEMBER m_view)
    Q_PROPERTY(lv::VideoPlayerProvider *provider READ provider NOTIFY providerChanged)

public:
    explicit PlayerPageState(QObject *parent = nullptr);
    ~PlayerPageState() override;

    VideoPlayerProvider *provider() const { return m_provider; }

    // How a page makes its provider from the request, the core's services and
    // the window; tests give one over an engine and a clock of their own.
    using ProviderFactory =
        std::function<VideoPlayerProvider *(const PlaybackRequest &, PlayerFacade::Services, PlayerWindow *)>;
    static void setProviderFactory(ProviderFactory factory);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void providerChanged();

private:
    qint64 m_contentId = 0;
    QString m_title;
    int m_season = 0;
    int m_episode = 0;
    QPointer<QQuickItem> m_view;
    QPointer<VideoPlayerProvider> m_provider;
    std::unique_ptr<PlayerPreferences> m_preferences;
    QPointer<PlayerWindow> m_window;
};

} // namespace lv
