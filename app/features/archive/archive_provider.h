#pragma once

#include "catalog_feed.h"
#include "core/lv/global_providers.h"
#include "models/lv_action.h"

#include <QHash>
#include <QQmlEngine>

namespace lv {

// One tab of the archive: "all" or a topic group.
struct ArchiveTab
{
    QString id;
    QString title;
    bool operator==(const ArchiveTab &) const = default;
};

// One subtopic chip of the selected group.
struct ArchiveSubtopic
{
    QString slug;
    QString title;
    bool operator==(const ArchiveSubtopic &) const = default;
};

// The topic tabs: "all", then one per topic group.
class ArchiveTabModel : public ItemListModel<ArchiveTab>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the archive")

public:
    enum Role { TabIdRole = Qt::UserRole + 1, TitleRole };
    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{TabIdRole, "tabId"}, {TitleRole, "title"}}; }
};

// The subtopic chips of the selected group: "all" (no slug) first, then each
// subtopic; none while the group has no subtopics.
class SubtopicChipModel : public ItemListModel<ArchiveSubtopic>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the archive")

public:
    enum Role { SlugRole = Qt::UserRole + 1, TitleRole };
    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{SlugRole, "slug"}, {TitleRole, "title"}}; }
};

// The archive tab: the catalogue by topic tabs and subtopics. Lives as long as
// the application; sign-out does not reset it. Every tab or subtopic choice
// moves selectGeneration on, so a topic answer of an earlier choice is dropped.
class ArchiveProvider : public CatalogFeed
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(ArchiveProvider)
    Q_PROPERTY(lv::ArchiveTabModel *tabs READ tabModel CONSTANT)
    Q_PROPERTY(lv::SubtopicChipModel *subtopics READ subtopicModel CONSTANT)
    Q_PROPERTY(QString selectedTab READ selectedTab NOTIFY changed)
    // The selected tab's row in `tabs`, 0 when it is not listed.
    Q_PROPERTY(int selectedTabIndex READ selectedTabIndex NOTIFY changed)
    Q_PROPERTY(QString selectedSubtopic READ selectedSubtopicText NOTIFY changed)
    Q_PROPERTY(bool hasSelectedSubtopic READ hasSelectedSubtopic NOTIFY changed)
    Q_PROPERTY(bool topicLoading READ topicLoading NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

public:
    ArchiveProvider(CatalogSource catalog, TopicSource topics, QObject *parent);

    [[nodiscard]] QCoro::Task<> ensureLoaded();
    Q_INVOKABLE void requestEnsureLoaded();
    Q_INVOKABLE void onTabSelected(const QString &id);
    // An empty slug is the chip "all".
    Q_INVOKABLE void onSubtopicSelected(const QString &slug) { selectSubtopic(slug.isEmpty() ? std::nullopt : std::optional(slug)); }
    void selectSubtopic(const std::optional<QString> &slug);
    Q_INVOKABLE void retry();
    void changeSort(const QString &key) override;

    QList<ArchiveTab> tabs() const;
    QList<TopicCard> subtopics() const;
    const QList<TopicGroup> &groups() const { return m_groups; }
    bool topicsLoaded() const { return m_topicsLoaded; }
    QString selectedTab() const { return m_selectedTab; }
    int selectedTabIndex() const;
    const std::optional<QString> &selectedSubtopic() const { return m_selectedSubtopic; }
    QString selectedSubtopicText() const { return m_selectedSubtopic.value_or(QString()); }
    bool hasSelectedSubtopic() const { return m_selectedSubtopic.has_value(); }
    bool topicLoading() const { return m_topicLoading; }
    const std::optional<QString> &topicError() const { return m_topicError; }
    int selectGeneration() const { return m_selectGeneration; }
    bool userSorted() const { return m_userSorted; }
    bool isLoading() const { return m_topicLoading || loading(); }
    bool isCached(const QString &slug) const { return m_archiveLinks.contains(slug); }

    ArchiveTabModel *tabModel() { return &m_tabs; }
    SubtopicChipModel *subtopicModel() { return &m_subtopicChips; }
    bool blocking() const override { return loading() || m_topicLoading; }
    QString failureText() const override { return m_topicError ? *m_topicError : errorText(); }

    // The selection, awaited; the view's taps start it without waiting.
    [[nodiscard]] QCoro::Task<> select(std::optional<QString> slug);

private:
    void startSelection(std::optional<QString> slug);
    void updateRowModels();

    TopicSource m_topicSource;
    QList<TopicGroup> m_groups;
    bool m_topicsLoaded = false;
    QString m_selectedTab = QStringLiteral("all");
    std::optional<QString> m_selectedSubtopic;
    QHash<QString, std::optional<ArchiveLink>> m_archiveLinks;
    bool m_topicLoading = false;
    std::optional<QString> m_topicError;
    int m_selectGeneration = 0;
    bool m_userSorted = false;
    ArchiveTabModel m_tabs;
    SubtopicChipModel m_subtopicChips;
};

} // namespace lv
