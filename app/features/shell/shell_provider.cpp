/*
 * Keeps the shell's history as a list of snapshots whose last entry is the page in view, and
 * derives route and sidebar mode from it. Opening a page copies the top snapshot with changes and
 * goes through push, which drops a repeat of the top page, numbers a new one and notifies.
 * Choosing a main or profile tab collapses the history to a single root; the tab indexes live
 * outside the snapshots. The history is never empty, which topPage() relies on.
 */
#include "features/shell/shell_provider.h"

#include <algorithm>

namespace lv {

namespace {

// QML's undefined arrives as an invalid variant and null as a null one; both mean absent. An empty
// string is still a value.
std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QList<QVariantMap> seasonMaps(const QVariant &value)
{
    QList<QVariantMap> seasons;
    const QVariantList list = value.toList();
    for (const QVariant &season : list)
        seasons.append(season.toMap());
    return seasons;
}

QVariantMap withSeasonIndex(QVariantMap season, int index)
{
    season.insert(QStringLiteral("season_index"), index);
    return season;
}

} // namespace

ShellProvider::ShellProvider(QObject *parent) : QObject(parent), m_history{ShellSnapshot::root(SidebarMode::Main)} { }

int ShellProvider::currentTabIndex() const
{
    switch (sidebarMode()) {
    case SidebarMode::Main: return m_mainIndex;
    case SidebarMode::Profile: return m_profileIndex;
    case SidebarMode::Seasons: return m_seasonsIndex;
    }
    return 0;
}

std::optional<QString> ShellProvider::pageTitle() const
{
    const auto it = m_pageTitles.constFind(topPage().id);
    if (it == m_pageTitles.constEnd())
        return std::nullopt;
    return *it;
}

QList<NavItem> ShellProvider::getActiveNavItems() const
{
    switch (sidebarMode()) {
    case SidebarMode::Main: return MainModule::navItems();
    case SidebarMode::Profile: return ProfileModule::navItems();
    case SidebarMode::Seasons: break;
    }
    QList<NavItem> items;
    const QList<QVariantMap> &seasons = currentSeasons();
    // The label counts from 1 but season_index from 0: a first season without a title gets the
    // number 1 in its label and leading text, and 0 in its data.
    for (int i = 0; i < seasons.size(); ++i) {
        const QVariant title = seasons.at(i).value(QStringLiteral("season_title"));
        NavItem item;
        item.title = title.isValid() && !title.isNull() ? title.toString()
                                                        : QStringLiteral("فصل ") + QString::number(i + 1);
        item.leading = QString::number(i + 1);
        item.data = withSeasonIndex(seasons.at(i), i);
        items.append(item);
    }
    return items;
}

std::optional<QVariantMap> ShellProvider::seasonData(const ShellSnapshot &snapshot) const
{
    // With no seasons the upper bound below would be -1, and std::clamp needs low <= high.
    // Otherwise index 5 on three seasons gives 2, the last one.
    if (snapshot.currentSeasons.isEmpty())
        return std::nullopt;
    const int index = std::clamp(m_seasonsIndex, 0, int(snapshot.currentSeasons.size()) - 1);
    return withSeasonIndex(snapshot.currentSeasons.at(index), index);
}

// ---- operations

void ShellProvider::push(ShellSnapshot next)
{
    if (topPage().samePageAs(next))
        return;
    // The copy still carries the id of the page it was made from, so it needs its own. The first
    // push gets 1, and the counter is not rewound, so an id is not reused as a title key.
    next.id = ++m_pageCounter;
    m_history.append(std::move(next));
    notify();
}

void ShellProvider::replaceBySingleRoot(SidebarMode mode)
{
    m_history = {ShellSnapshot::root(mode)};
}

void ShellProvider::openContent(qint64 contentId, std::optional<QString> contentType)
{
    // A detail page opened under the seasons sidebar goes back to the main one. personId is
    // cleared because copyWith would otherwise carry it over from a person page, and samePageAs
    // compares it.
    const SidebarMode mode = sidebarMode() == SidebarMode::Seasons ? SidebarMode::Main : sidebarMode();
    push(topPage().copyWith({.route = AppRoute::ContentDetail,
                             .sidebarMode = mode,
                             .contentId = contentId,
                             .contentType = std::move(contentType),
                             .clearPersonId = true}));
}

void ShellProvider::openPerson(qint64 personId)
{
    push(topPage().copyWith({.route = AppRoute::PersonDetail, .personId = personId}));
}

void ShellProvider::openTopic(const QString &topicSlug)
{
    push(topPage().copyWith({.route = AppRoute::Topic, .topicSlug = topicSlug}));
}

void ShellProvider::openSearch()
{
    if (currentRoute() == AppRoute::Search && !searchFilters())
        return;
    // Leaving the filters out would mean keeping them, hence the explicit clear. From a filtered
    // search this adds an unfiltered page above it, and going back shows the filtered one again.
    push(topPage().copyWith({.route = AppRoute::Search, .clearSearchFilters = true}));
}

void ShellProvider::openSearchWithFilters(const QVariantMap &filters)
{
    push(topPage().copyWith({.route = AppRoute::Search, .searchFilters = filters}));
}

void ShellProvider::openNotifications()
{
    if (currentRoute() == AppRoute::Notifications)
        return;
    push(topPage().copyWith({.route = AppRoute::Notifications}));
}

void ShellProvider::openSubscription()
{
    if (currentRoute() == AppRoute::Subscription)
        return;
    push(topPage().copyWith({.route = AppRoute::Subscription}));
}

void ShellProvider::openSeriesEpisodes(qint64 seriesId, const QString &title, const QString &poster,
                                       const QList<QVariantMap> &seasons, std::optional<QString> titleEn)
{
    m_seasonsIndex = 0;
    push(topPage().copyWith({.route = AppRoute::SeriesEpisodes,
                             .sidebarMode = SidebarMode::Seasons,
                             .currentSeriesId = seriesId,
                             .currentSeriesTitle = title,
                             .currentSeriesTitleEn = std::move(titleEn),
                             .currentSeriesPoster = poster,
                             .currentSeasons = seasons}));
}

void ShellProvider::openPurchases()
{
    // setTabIndex acts on the mode in force, so the profile root must come first. Tab 3 is the
    // payment history in ProfileModule::navItems().
    if (sidebarMode() != SidebarMode::Profile)
        switchToProfileMenu();
    setTabIndex(3);
}

void ShellProvider::setTabIndex(int index)
{
    switch (sidebarMode()) {
    case SidebarMode::Main:
        m_mainIndex = index;
        replaceBySingleRoot(SidebarMode::Main);
        break;
    case SidebarMode::Profile:
        m_profileIndex = index;
        replaceBySingleRoot(SidebarMode::Profile);
        break;
    // A season is chosen without leaving the open page, so the history stays; the other two modes
    // drop the pages above the root.
    case SidebarMode::Seasons:
        m_seasonsIndex = index;
        break;
    }
    notify();
}

void ShellProvider::switchToProfileMenu()
{
    m_profileIndex = 0;
    replaceBySingleRoot(SidebarMode::Profile);
    notify();
}

void ShellProvider::toggleSidebar()
{
    m_sidebarExpanded = !m_sidebarExpanded;
    notify();
}

// Tries three steps in order: drop the top page, return a lone main root to tab 0, or swap another
// root for the main one. With one main root at tab 2, the first call selects tab 0 and the next
// only notifies.
void ShellProvider::goBack()
{
    if (m_history.size() >= 2) {
        m_history.removeLast();
        notify();
        return;
    }
    const SidebarMode rootMode = m_history.first().sidebarMode;
    if (rootMode == SidebarMode::Main && m_mainIndex != 0) {
        setTabIndex(0);
        return;
    }
    // Leaving the account area returns to the main tab that was open before it.
    if (rootMode != SidebarMode::Main)
        replaceBySingleRoot(SidebarMode::Main);
    notify();
}

// Titles are kept by page id, so a covered page can publish one without changing the header's. No
// title removes the entry, and a call that changes nothing does not notify.
void ShellProvider::setPageTitle(qint64 pageId, std::optional<QString> title)
{
    if (!title) {
        if (m_pageTitles.remove(pageId))
            notify();
        return;
    }
    const auto it = m_pageTitles.constFind(pageId);
    if (it != m_pageTitles.constEnd() && *it == *title)
        return;
    m_pageTitles.insert(pageId, *title);
    notify();
}

void ShellProvider::leaveSubscription()
{
    if (currentRoute() == AppRoute::Subscription) {
        goBack();
        return;
    }
    // The subscription view is also profile tab 2, where there is no pushed page to drop; leaving
    // it selects the dashboard at tab 0.
    if (m_history.size() == 1 && sidebarMode() == SidebarMode::Profile && m_profileIndex == 2)
        setTabIndex(0);
}

void ShellProvider::resetToInitialState()
{
    // The page counter and the titles stay: ids are unique for the application's
    // life, and each page removes its own title when it goes.
    m_mainIndex = 0;
    m_profileIndex = 0;
    m_seasonsIndex = 0;
    replaceBySingleRoot(SidebarMode::Main);
    m_sidebarExpanded = false;
    notify();
}

// ---- views

void ShellProvider::openContent(const QVariant &contentId, const QVariant &contentType)
{
    openContent(contentId.toLongLong(), optionalText(contentType));
}

void ShellProvider::openContent(const QVariant &contentId)
{
    openContent(contentId.toLongLong(), std::nullopt);
}

void ShellProvider::openSeriesEpisodes(const QVariant &seriesId, const QVariant &title, const QVariant &poster,
                                       const QVariant &seasons, const QVariant &titleEn)
{
    openSeriesEpisodes(seriesId.toLongLong(), title.toString(), poster.toString(), seasonMaps(seasons),
                       optionalText(titleEn));
}

void ShellProvider::openSeriesEpisodes(const QVariant &seriesId, const QVariant &title, const QVariant &poster,
                                       const QVariant &seasons)
{
    openSeriesEpisodes(seriesId, title, poster, seasons, QVariant());
}

void ShellProvider::setPageTitle(const QVariant &pageId, const QVariant &title)
{
    setPageTitle(pageId.toLongLong(), optionalText(title));
}

bool ShellProvider::isTabVisible(SidebarMode mode, int index) const
{
    return currentRoute() == AppRoute::Home && sidebarMode() == mode && currentTabIndex() == index;
}

bool ShellProvider::canGoBack() const
{
    // These are the three cases in which goBack() changes something, so the two must be changed
    // together.
    return m_history.size() >= 2 || m_history.first().sidebarMode != SidebarMode::Main || m_mainIndex != 0;
}

bool ShellProvider::showsBackButton() const
{
    // Narrower than canGoBack(): a main root on tab 2 shows no button although going back would
    // select tab 0.
    return currentRoute() != AppRoute::Home || sidebarMode() == SidebarMode::Profile;
}

} // namespace lv
