#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lv {

// The shell's enums, seen by QML as Shell.Home, Shell.Profile, Shell.Watchlist ….
namespace Shell {
Q_NAMESPACE
QML_ELEMENT

// The kind of a shell page.
enum class AppRoute { Home, Search, ContentDetail, PersonDetail, SeriesEpisodes, Notifications, Topic, Subscription };
Q_ENUM_NS(AppRoute)

// What the sidebar lists while a page is on top.
enum class SidebarMode { Main, Profile, Seasons };
Q_ENUM_NS(SidebarMode)

// Which sidebar entry an entry is: views tell the entries apart by this, never
// by their titles.
enum class NavKind {
    Home,
    Archive,
    ContinueWatching,
    Watchlist,
    Dashboard,
    ActiveSessions,
    BuySubscription,
    PaymentHistory,
    EasyLogin,
    Season,
};
Q_ENUM_NS(NavKind)

// Routes pushed on the shell's page navigator without a page of their own.
enum class PlainRoute { PersonWorks, SignIn };
Q_ENUM_NS(PlainRoute)
} // namespace Shell

using Shell::AppRoute;
using Shell::NavKind;
using Shell::PlainRoute;
using Shell::SidebarMode;

QString routeName(AppRoute route);
QString sidebarModeName(SidebarMode mode);

// One page of the shell's stack. Immutable: operations push modified copies.
struct ShellSnapshot
{
    qint64 id = 0; // 0 is the tab root
    AppRoute route = AppRoute::Home;
    SidebarMode sidebarMode = SidebarMode::Main;
    std::optional<qint64> contentId;
    std::optional<QString> contentType;
    std::optional<qint64> personId;
    std::optional<QVariantMap> searchFilters;
    std::optional<QString> topicSlug;
    qint64 currentSeriesId = 0;
    QString currentSeriesTitle;
    std::optional<QString> currentSeriesTitleEn;
    QString currentSeriesPoster;
    QList<QVariantMap> currentSeasons;

    // Fields to replace; an absent one is kept. The two flags make their field
    // absent even when a value for it is given too.
    struct Changes
    {
        std::optional<qint64> id;
        std::optional<AppRoute> route;
        std::optional<SidebarMode> sidebarMode;
        std::optional<qint64> contentId;
        std::optional<QString> contentType;
        std::optional<qint64> personId;
        std::optional<QVariantMap> searchFilters;
        std::optional<QString> topicSlug;
        std::optional<qint64> currentSeriesId;
        std::optional<QString> currentSeriesTitle;
        std::optional<QString> currentSeriesTitleEn;
        std::optional<QString> currentSeriesPoster;
        std::optional<QList<QVariantMap>> currentSeasons;
        bool clearPersonId = false;
        bool clearSearchFilters = false;
    };

    ShellSnapshot copyWith(const Changes &changes) const;
    static ShellSnapshot root(SidebarMode mode);

    // The push's duplicate test: route, content, person, topic and filters only.
    bool samePageAs(const ShellSnapshot &other) const;

    bool operator==(const ShellSnapshot &) const = default;
};

// One sidebar entry. `leading` is the text drawn in place of the icon (a
// season's number); `screen` is the tab's page view, empty while it has none.
struct NavItem
{
    QString title;
    std::optional<int> icon;
    QString leading;
    QUrl screen;
    QVariantMap data;
    NavKind kind = NavKind::Season;
    bool operator==(const NavItem &) const = default;
};

// The four main tabs; the list position is the main tab index.
struct MainModule
{
    static const QList<NavItem> &navItems();
};

// The five account tabs, in the order the shell relies on: dashboard, active
// sessions, buy subscription, payment history, easy login.
struct ProfileModule
{
    static const QList<NavItem> &navItems();
};

} // namespace lv
