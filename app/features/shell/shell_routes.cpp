/*
 * Maps a shell page to the QML file that shows it and to the properties that file is given. The
 * addresses sit in one process-wide table, filled with the built-in files on first use; the
 * setters overwrite single entries and restoreDefaults() refills the table. viewOf() reads the
 * table on each call, so a replaced address applies to views asked for afterwards.
 */
#include "features/shell/shell_routes.h"

#include "features/shell/shell_provider.h"

#include <QHash>

namespace lv {

namespace {

struct Tables
{
    QHash<AppRoute, QUrl> routes;
    QHash<PlainRoute, QUrl> plain;
};

// The areas' page files.
Tables builtIn()
{
    return {
        {
            {AppRoute::ContentDetail, QUrl(QStringLiteral("qrc:/Lumivor/Title/content/ContentDetailScreenDesktop.qml"))},
            {AppRoute::PersonDetail, QUrl(QStringLiteral("qrc:/Lumivor/Browse/people/PersonDetailScreenDesktop.qml"))},
            {AppRoute::SeriesEpisodes, QUrl(QStringLiteral("qrc:/Lumivor/Title/content/SeriesEpisodesScreenDesktop.qml"))},
            {AppRoute::Notifications, QUrl(QStringLiteral("qrc:/Lumivor/Browse/notifications/NotificationScreenDesktop.qml"))},
            {AppRoute::Search, QUrl(QStringLiteral("qrc:/Lumivor/Browse/search/SearchScreenDesktop.qml"))},
            {AppRoute::Topic, QUrl(QStringLiteral("qrc:/Lumivor/Browse/home/TopicScreenDesktop.qml"))},
            {AppRoute::Subscription, QUrl(QStringLiteral("qrc:/Lumivor/Account/profile/SubscriptionScreen.qml"))},
        },
        {
            {PlainRoute::PersonWorks, QUrl(QStringLiteral("qrc:/Lumivor/Browse/people/PersonWorksScreenDesktop.qml"))},
            {PlainRoute::SignIn, QUrl(QStringLiteral("qrc:/Lumivor/Account/auth/CinematicAuthScreen.qml"))},
        },
    };
}

Tables &tables()
{
    // Built on first use, so it does not depend on the order of static initialisation. Callers get
    // the live table, which is how the setters change it.
    static Tables t = builtIn();
    return t;
}

// An absent value becomes an invalid QVariant, which QML sees as undefined.
QVariant optional(const auto &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

std::optional<ShellRoutes::View> ShellRoutes::viewOf(const ShellSnapshot &page, const ShellProvider &shell)
{
    View view;
    view.url = routeUrl(page.route);
    switch (page.route) {
    case AppRoute::ContentDetail:
        // Without an id there is no view at all; a missing type, by contrast, falls back to
        // "movies".
        if (!page.contentId)
            return std::nullopt;
        view.properties = {{QStringLiteral("contentId"), *page.contentId},
                           {QStringLiteral("contentType"), page.contentType.value_or(QStringLiteral("movies"))}};
        return view;
    case AppRoute::PersonDetail:
        if (!page.personId)
            return std::nullopt;
        view.properties = {{QStringLiteral("personId"), *page.personId}};
        return view;
    case AppRoute::SeriesEpisodes:
        // The season comes from the shell as well as the snapshot, so the same page gives other
        // properties once the seasons tab moves. Tab 1 of three seasons passes the second season's
        // map with season_index 1, and an empty list passes undefined.
        view.properties = {{QStringLiteral("seriesId"), page.currentSeriesId},
                           {QStringLiteral("title"), page.currentSeriesTitle},
                           {QStringLiteral("titleEn"), optional(page.currentSeriesTitleEn)},
                           {QStringLiteral("poster"), page.currentSeriesPoster},
                           {QStringLiteral("season"), optional(shell.seasonData(page))}};
        return view;
    case AppRoute::Notifications:
        return view;
    case AppRoute::Search:
        view.properties = {{QStringLiteral("filters"), optional(page.searchFilters)}};
        return view;
    case AppRoute::Topic:
        if (!page.topicSlug)
            return std::nullopt;
        view.properties = {{QStringLiteral("topicSlug"), *page.topicSlug}};
        return view;
    case AppRoute::Subscription:
        view.title = QStringLiteral("خرید اشتراک");
        return view;
    // Tab roots get no view here; the tabs' page files are listed in the nav items.
    case AppRoute::Home:
        break;
    }
    return std::nullopt;
}

QUrl ShellRoutes::routeUrl(AppRoute route)
{
    return tables().routes.value(route);
}

void ShellRoutes::setRouteUrl(AppRoute route, const QUrl &url)
{
    // operator[] adds a missing entry as well as replacing one, so a route without a built-in file
    // can be given one too.
    tables().routes[route] = url;
}

QUrl ShellRoutes::plainUrl(PlainRoute route)
{
    return tables().plain.value(route);
}

void ShellRoutes::setPlainUrl(PlainRoute route, const QUrl &url)
{
    tables().plain[route] = url;
}

void ShellRoutes::restoreDefaults()
{
    tables() = builtIn();
}

} // namespace lv
