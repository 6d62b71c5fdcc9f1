#include "features/shell/shell_snapshot.h"

namespace lv {

QString routeName(AppRoute route)
{
    switch (route) {
    case AppRoute::home: return QStringLiteral("home");
    case AppRoute::search: return QStringLiteral("search");
    case AppRoute::contentDetail: return QStringLiteral("contentDetail");
    case AppRoute::personDetail: return QStringLiteral("personDetail");
    case AppRoute::seriesEpisodes: return QStringLiteral("seriesEpisodes");
    case AppRoute::notifications: return QStringLiteral("notifications");
    case AppRoute::topic: return QStringLiteral("topic");
    case AppRoute::subscription: return QStringLiteral("subscription");
    }
    return {};
}

QString sidebarModeName(SidebarMode mode)
{
    switch (mode) {
    case SidebarMode::main: return QStringLiteral("main");
    case SidebarMode::profile: return QStringLiteral("profile");
    case SidebarMode::seasons: return QStringLiteral("seasons");
    }
    return {};
}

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
    return route == other.route && contentId == other.contentId && personId == other.personId
        && topicSlug == other.topicSlug && searchFilters == other.searchFilters;
}

QVariantMap ShellSnapshot::toVariantMap() const
{
    QVariantMap map{
        {QStringLiteral("id"), id},
        {QStringLiteral("route"), routeName(route)},
        {QStringLiteral("sidebarMode"), sidebarModeName(sidebarMode)},
        {QStringLiteral("currentSeriesId"), currentSeriesId},
        {QStringLiteral("currentSeriesTitle"), currentSeriesTitle},
        {QStringLiteral("currentSeriesPoster"), currentSeriesPoster},
    };
    if (contentId)
        map.insert(QStringLiteral("contentId"), *contentId);
    if (contentType)
        map.insert(QStringLiteral("contentType"), *contentType);
    if (personId)
        map.insert(QStringLiteral("personId"), *personId);
    if (searchFilters)
        map.insert(QStringLiteral("searchFilters"), *searchFilters);
    if (topicSlug)
        map.insert(QStringLiteral("topicSlug"), *topicSlug);
    if (currentSeriesTitleEn)
        map.insert(QStringLiteral("currentSeriesTitleEn"), *currentSeriesTitleEn);
    QVariantList seasons;
    for (const QVariantMap &season : currentSeasons)
        seasons.append(season);
    map.insert(QStringLiteral("currentSeasons"), seasons);
    return map;
}

QVariantMap NavItem::toVariantMap() const
{
    QVariantMap map{
        {QStringLiteral("title"), title},
        {QStringLiteral("icon"), icon ? QVariant(*icon) : QVariant()},
        {QStringLiteral("leading"), leading},
        {QStringLiteral("screen"), screen},
        {QStringLiteral("data"), data},
    };
    return map;
}

// The tabs' pages come with their areas; until then the shell shows a stand-in
// for an entry without a page view.
const QList<NavItem> &MainModule::navItems()
{
    static const QList<NavItem> items{
        {QStringLiteral("صفحه اصلی"), 0xEAB2, {}, {}, {}},
        {QStringLiteral("آرشیو فیلم و سریال"), 0xE9B3, {}, {}, {}},
        {QStringLiteral("ادامه تماشا"), 0x0552, {}, {}, {}},
        {QStringLiteral("لیست تماشا"), 0xEAA2, {}, {}, {}},
    };
    return items;
}

const QList<NavItem> &ProfileModule::navItems()
{
    static const QList<NavItem> items{
        {QStringLiteral("داشبورد کاربری"), 0xEC52, {}, {}, {}},
        {QStringLiteral("نشست\u200Cهای فعال"), 0xEB34, {}, {}, {}},
        {QStringLiteral("خرید اشتراک"), 0xE9F3, {}, {}, {}},
        {QStringLiteral("سوابق پرداخت"), 0xEB93, {}, {}, {}},
        {QStringLiteral("ورود آسان"), 0xEBC2, {}, {}, {}},
    };
    return items;
}

} // namespace lv
