#include "player_page_state.h"

#include "player_preferences.h"
#include "player_window.h"
#include "video_player_provider.h"

#include "auth/auth_session.h"
#include "core/lv/lv.h"
#include "repositories/content_repository.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQuickWindow>

namespace lv {

namespace {

PlayerPageState::ProviderFactory &providerFactory()
{
    static PlayerPageState::ProviderFactory factory;
    return factory;
}

} // namespace

PlayerPageState::PlayerPageState(QObject *parent) : QObject(parent) { }

void PlayerPageState::setProviderFactory(ProviderFactory factory)
{
    providerFactory() = std::move(factory);
}

PlayerPageState::~PlayerPageState()
{
    if (m_provider) {
        m_provider->dispose();
        m_provider->deleteLater();
    }
}

void PlayerPageState::componentComplete()
{
    PlayerFacade::Services services;
    try {
        services.repository = Lv::read(contentRepositoryProvider).get();
        LvCoreServices &core = Lv::services();
        services.corePreferences = &core.preferences();
        AuthSession *session = &core.session();
        services.signedIn = [session] { return session->state().isSignedIn(); };
    } catch (const StateError &e) {
        qWarning().noquote() << "player page:" << e.what();
        return;
    }
    m_preferences = std::make_unique<IniPlayerPreferences>();
    services.preferences = m_preferences.get();

    QWindow *window = m_view && m_view->window() ? m_view->window() : QGuiApplication::focusWindow();
    if (window)
        m_window = new QWindowPlayerWindow(window, this);

    PlaybackRequest request;
    request.contentId = m_contentId;
    request.title = m_title;
    if (m_season > 0)
        request.season = m_season;
    if (m_episode > 0)
        request.episode = m_episode;
    const ProviderFactory &factory = providerFactory();
    m_provider = factory ? factory(request, services, m_window) : new VideoPlayerProvider(request, services, m_window);
    if (!m_provider)
        return;
    QQmlEngine::setObjectOwnership(m_provider, QQmlEngine::CppOwnership);
    Q_EMIT providerChanged();
}

} // namespace lv
