#pragma once

#include "core/lv/global_providers.h"
#include "features/shell/shell_snapshot.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>

#include <optional>

namespace lv {

// The main shell's navigation state: the page stack, one tab index per sidebar
// mode, the titles pages publish for the header, and the sidebar's width flag.
// Application-wide: QML and C++ share instance(). Every operation runs
// synchronously; "notify" is one emission of changed().
class ShellProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(ShellProvider)
    Q_PROPERTY(lv::Shell::AppRoute currentRoute READ currentRoute NOTIFY changed)
    Q_PROPERTY(lv::Shell::SidebarMode sidebarMode READ sidebarMode NOTIFY changed)
    Q_PROPERTY(qint64 topPageId READ topPageId NOTIFY changed)
    Q_PROPERTY(int currentTabIndex READ currentTabIndex NOTIFY changed)
    Q_PROPERTY(int mainTabIndex READ mainTabIndex NOTIFY changed)
    Q_PROPERTY(int profileTabIndex READ profileTabIndex NOTIFY changed)
    Q_PROPERTY(int seasonsTabIndex READ seasonsTabIndex NOTIFY changed)
    // The top page's published title; empty for none.
    Q_PROPERTY(QString pageTitle READ pageTitleText NOTIFY changed)
    Q_PROPERTY(bool isSidebarExpanded READ isSidebarExpanded NOTIFY changed)
    // The tab in view of each tab mode: -1 while that mode's tab root is not on top.
    Q_PROPERTY(int visibleMainTab READ visibleMainTab NOTIFY changed)
    Q_PROPERTY(int visibleProfileTab READ visibleProfileTab NOTIFY changed)
    // The header's back button: shown off the home route and in the account area.
    Q_PROPERTY(bool showsBackButton READ showsBackButton NOTIFY changed)

public:
    // Not default-constructible: QML must take instance() through create()
    // rather than make its own. Tests make their own with a null parent.
    explicit ShellProvider(QObject *parent);

    // Read-only accessors, all about the top page.
    const QList<ShellSnapshot> &history() const { return m_history; }
    const ShellSnapshot &topPage() const { return m_history.last(); }
    AppRoute currentRoute() const { return topPage().route; }
    SidebarMode sidebarMode() const { return topPage().sidebarMode; }
    int currentTabIndex() const;
    int mainTabIndex() const { return m_mainIndex; }
    int profileTabIndex() const { return m_profileIndex; }
    int seasonsTabIndex() const { return m_seasonsIndex; }
    const QList<QVariantMap> &currentSeasons() const { return topPage().currentSeasons; }
    const std::optional<QVariantMap> &searchFilters() const { return topPage().searchFilters; }
    std::optional<QString> pageTitle() const;
    bool isSidebarExpanded() const { return m_sidebarExpanded; }
    QList<NavItem> getActiveNavItems() const;
    // The season an episodes page shows: the seasons tab index clamped to the list.
    std::optional<QVariantMap> seasonData(const ShellSnapshot &snapshot) const;

    // Operations.
    void openContent(qint64 contentId, std::optional<QString> contentType = std::nullopt);
    Q_INVOKABLE void openPerson(qint64 personId);
    Q_INVOKABLE void openTopic(const QString &topicSlug);
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openSearchWithFilters(const QVariantMap &filters);
    Q_INVOKABLE void openNotifications();
    Q_INVOKABLE void openSubscription();
    void openSeriesEpisodes(qint64 seriesId, const QString &title, const QString &poster,
                            const QList<QVariantMap> &seasons, std::optional<QString> titleEn = std::nullopt);
    Q_INVOKABLE void openPurchases();
    Q_INVOKABLE void setTabIndex(int index);
    Q_INVOKABLE void switchToProfileMenu();
    Q_INVOKABLE void toggleSidebar();
    Q_INVOKABLE void goBack();
    void setPageTitle(qint64 pageId, std::optional<QString> title);
    Q_INVOKABLE void leaveSubscription();
    Q_INVOKABLE void resetToInitialState();
    // A page left with no control to focus hands the focus to its own sidebar
    // entry, the nearest control that still says where the user is.
    Q_INVOKABLE void focusSidebarEntry() { Q_EMIT sidebarEntryFocusRequested(); }

    // The same operations for views; QML's undefined and null stand for absent.
    Q_INVOKABLE void openContent(const QVariant &contentId, const QVariant &contentType);
    Q_INVOKABLE void openContent(const QVariant &contentId);
    Q_INVOKABLE void openSeriesEpisodes(const QVariant &seriesId, const QVariant &title, const QVariant &poster,
                                        const QVariant &seasons, const QVariant &titleEn);
    Q_INVOKABLE void openSeriesEpisodes(const QVariant &seriesId, const QVariant &title, const QVariant &poster,
                                        const QVariant &seasons);
    Q_INVOKABLE void setPageTitle(const QVariant &pageId, const QVariant &title);
    // Whether the tab page of that mode and index is the one in view: the tab
    // root on top, in that mode, at that tab.
    bool isTabVisible(SidebarMode mode, int index) const;

    qint64 topPageId() const { return topPage().id; }
    int visibleMainTab() const { return isTabVisible(SidebarMode::Main, m_mainIndex) ? m_mainIndex : -1; }
    int visibleProfileTab() const { return isTabVisible(SidebarMode::Profile, m_profileIndex) ? m_profileIndex : -1; }
    QString pageTitleText() const { return pageTitle().value_or(QString()); }
    bool showsBackButton() const;
    // Whether goBack changes the pages or the tab: false on a lone main root at tab 0.
    bool canGoBack() const;
    QString currentRouteName() const { return routeName(currentRoute()); }
    QString sidebarModeText() const { return sidebarModeName(sidebarMode()); }

Q_SIGNALS:
    void changed();
    void sidebarEntryFocusRequested();

private:
    void push(ShellSnapshot next);
    void replaceBySingleRoot(SidebarMode mode);
    void notify() { Q_EMIT changed(); }

    QList<ShellSnapshot> m_history;
    qint64 m_pageCounter = 0;
    QHash<qint64, QString> m_pageTitles;
    int m_mainIndex = 0;
    int m_profileIndex = 0;
    int m_seasonsIndex = 0;
    bool m_sidebarExpanded = false;
};

} // namespace lv
