/*
 * Provides the values the shell navigates with: copies of a page with some fields changed, root
 * pages, and the fixed tab lists of the main and profile sidebars. A new page starts from the one
 * below it through copyWith(), and samePageAs() then tells whether it would only repeat it. An
 * item's position in a tab list is its tab index.
 */
#include "features/shell/shell_snapshot.h"

namespace lv {

QString routeName(AppRoute route)
{
    // There is no default label, so compilers with switch warnings can point out a route added
    // without a name. A value outside the enum gives an empty string.
    switch (route) {
    case AppRoute::Home: return QStringLiteral("home");
    case AppRoute::Search: return QStringLiteral("search");
    case AppRoute::ContentDetail: return QStringLiteral("contentDetail");
    case AppRoute::PersonDetail: return QStringLiteral("personDetail");
    case AppRoute::SeriesEpisodes: return QStringLiteral("seriesEpisodes");
    case AppRoute::Notifications: return QStringLiteral("notifications");
    case AppRoute::Topic: return QStringLiteral("topic");
    case AppRoute::Subscription: return QStringLiteral("subscription");
    }
    return {};
}

QString sidebarModeName(SidebarMode mode)
{
    switch (mode) {
    case SidebarMode::Main: return QStringLiteral("main");
    case SidebarMode::Profile: return QStringLiteral("profile");
    case SidebarMode::Seasons: return QStringLiteral("seasons");
    }
    return {};
}

// An absent change keeps the current value, so it cannot also mean empty; the clear flags do that.
// Copying a person page with contentId 12 and clearPersonId set gives content 12 and no person,
// while without the flag the person would stay. The id is copied too unless a change is given.
ShellSnapshot ShellSnapshot::copyWith(const Changes &c) const
{
    ShellSnapshot next = *this;
    if (c.id)
        next.id = *c.id;
    if (c.route)
        next.route = *c.route;
    if (c.sidebarMode)
        next.sidebarMode = *c.sidebarMode;
    if (c.contentId)
        next.contentId = c.contentId;
    if (c.contentType)
        next.contentType = c.contentType;
    if (c.personId)
        next.personId = c.personId;
    if (c.searchFilters)
        next.searchFilters = c.searchFilters;
    if (c.topicSlug)
        next.topicSlug = c.topicSlug;
    if (c.currentSeriesId)
        next.currentSeriesId = *c.currentSeriesId;
    if (c.currentSeriesTitle)
        next.currentSeriesTitle = *c.currentSeriesTitle;
    if (c.currentSeriesTitleEn)
        next.currentSeriesTitleEn = c.currentSeriesTitleEn;
    if (c.currentSeriesPoster)
        next.currentSeriesPoster = *c.currentSeriesPoster;
    if (c.currentSeasons)
        next.currentSeasons = *c.currentSeasons;
    // The clears come after the assignments, so a clear flag wins when the same change also sets
    // the field.
    if (c.clearPersonId)
        next.personId.reset();
    if (c.clearSearchFilters)
        next.searchFilters.reset();
    return next;
}

ShellSnapshot ShellSnapshot::root(SidebarMode mode)
{
    ShellSnapshot snapshot;
    snapshot.sidebarMode = mode;
    return snapshot;
}

bool ShellSnapshot::samePageAs(const ShellSnapshot &other) const
{
    // The id is left out, since it tells history entries apart and not what they show. With the
    // other fields equal, content 12 over content 12 is the same page and content 15 over content
    // 12 is not.
    return route == other.route && contentId == other.contentId && personId == other.personId
        && topicSlug == other.topicSlug && searchFilters == other.searchFilters;
}

// The tabs' page views.
const QList<NavItem> &MainModule::navItems()
{
    static const QList<NavItem> items{
        {QStringLiteral("صفحه اصلی"), 0xEAB2, {}, QUrl(QStringLiteral("qrc:/Lumivor/Browse/home/HomeScreen.qml")), {}, NavKind::Home},
        {QStringLiteral("آرشیو فیلم و سریال"), 0xE9B3, {}, QUrl(QStringLiteral("qrc:/Lumivor/Browse/archive/ArchiveScreenDesktop.qml")), {}, NavKind::Archive},
        {QStringLiteral("ادامه تماشا"), 0x0552, {}, QUrl(QStringLiteral("qrc:/Lumivor/Browse/home/ContinueWatchingScreenDesktop.qml")), {}, NavKind::ContinueWatching},
        {QStringLiteral("لیست تماشا"), 0xEAA2, {}, QUrl(QStringLiteral("qrc:/Lumivor/Browse/watchlist/WatchlistScreenDesktop.qml")), {},
         NavKind::Watchlist},
    };
    return items;
}

const QList<NavItem> &ProfileModule::navItems()
{
    static const QList<NavItem> items{
        {QStringLiteral("داشبورد کاربری"), 0xEC52, {},
         QUrl(QStringLiteral("qrc:/Lumivor/Account/profile/ProfileDashboardScreen.qml")), {}, NavKind::Dashboard},
        {QStringLiteral("نشست\u200Cهای فعال"), 0xEB34, {},
         QUrl(QStringLiteral("qrc:/Lumivor/Account/profile/ActiveSessionsScreen.qml")), {}, NavKind::ActiveSessions},
        {QStringLiteral("خرید اشتراک"), 0xE9F3, {},
         QUrl(QStringLiteral("qrc:/Lumivor/Account/profile/SubscriptionScreen.qml")), {}, NavKind::BuySubscription},
        {QStringLiteral("سوابق پرداخت"), 0xEB93, {},
         QUrl(QStringLiteral("qrc:/Lumivor/Account/profile/PurchaseHistoryScreen.qml")), {}, NavKind::PaymentHistory},
        {QStringLiteral("ورود آسان"), 0xEBC2, {}, QUrl(QStringLiteral("qrc:/Lumivor/Account/profile/EasyLoginScreen.qml")), {},
         NavKind::EasyLogin},
    };
    return items;
}

} // namespace lv
