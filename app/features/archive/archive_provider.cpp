/*
 * Drives the archive page: topic groups become tabs, a group's children become chips, and each
 * choice turns into a catalogue query for the CatalogFeed base. ensureLoaded() fetches the groups
 * once and then loads the listing. A tab or chip goes through startSelection() to select(), which
 * looks up the topic's archive link, from the cache if it can, and applies its scope. The changed
 * signal of the base rebuilds both row models.
 */
#include "archive_provider.h"

#include "api/failure_text.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

namespace lv {

QVariant ArchiveTabModel::data(const QModelIndex &index, int role) const
{
    const ArchiveTab *tab = itemAt(index);
    if (!tab)
        return {};
    switch (role) {
    case TabIdRole: return tab->id;
    case TitleRole: return tab->title;
    default: return {};
    }
}

QVariant SubtopicChipModel::data(const QModelIndex &index, int role) const
{
    const ArchiveSubtopic *chip = itemAt(index);
    if (!chip)
        return {};
    switch (role) {
    case SlugRole: return chip->slug;
    case TitleRole: return chip->title;
    default: return {};
    }
}

ArchiveProvider::ArchiveProvider(CatalogSource catalog, TopicSource topics, QObject *parent)
    : CatalogFeed(std::move(catalog), parent), m_topicSource(std::move(topics))
{
    m_tabs.setParent(this);
    m_subtopicChips.setParent(this);
    updateRowModels();
    connect(this, &CatalogFeed::changed, this, &ArchiveProvider::updateRowModels);
}

// Connected in the constructor, this runs before handlers attached later, so selectedTabIndex()
// already finds the new rows when the view asks. Chips appear only for a group with children, led
// by one with an empty slug.
void ArchiveProvider::updateRowModels()
{
    updateRows(m_tabs, tabs());
    QList<ArchiveSubtopic> chips;
    const QList<TopicCard> children = subtopics();
    if (!children.isEmpty()) {
        chips.append({QString(), QStringLiteral("همه")});
        for (const TopicCard &card : children)
            chips.append({card.slug, card.title});
    }
    updateRows(m_subtopicChips, chips);
}

QCoro::Task<> ArchiveProvider::ensureLoaded()
{
    // A call made during a running load returns at once and does not wait for that load.
    if (m_topicsLoaded || isLoading())
        co_return;
    m_topicLoading = true;
    Q_EMIT changed();
    const auto self = guardThis(this);
    const ApiResult<QList<TopicGroup>> result = co_await m_topicSource.topics();
    if (!self)
        co_return;
    if (const auto *success = result.success())
        m_groups = success->data;
    // Asked once, also after a failure: the tab "all" alone is then shown.
    m_topicsLoaded = true;
    m_topicLoading = false;
    co_await refresh();
}

void ArchiveProvider::requestEnsureLoaded()
{
    fireAndForget(ensureLoaded(), QStringLiteral("archive: first load"));
}

QList<ArchiveTab> ArchiveProvider::tabs() const
{
    QList<ArchiveTab> out{{QStringLiteral("all"), QStringLiteral("همه")}};
    for (const TopicGroup &group : m_groups)
        out.append({group.slug, group.title});
    return out;
}

// Searches the rows of the model, not tabs(), so the index always fits what the view is showing.
int ArchiveProvider::selectedTabIndex() const
{
    const QList<ArchiveTab> &listed = m_tabs.items();
    for (int row = 0; row < listed.size(); ++row)
        if (listed.at(row).id == m_selectedTab)
            return row;
    return 0;
}

QList<TopicCard> ArchiveProvider::subtopics() const
{
    for (const TopicGroup &group : m_groups)
        if (group.slug == m_selectedTab)
            return group.children;
    return {};
}

void ArchiveProvider::onTabSelected(const QString &id)
{
    // Tapping the selected tab again does nothing unless a subtopic is chosen; then it drops the
    // subtopic and goes back to the whole group.
    if (id == m_selectedTab && !m_selectedSubtopic)
        return;
    m_selectedTab = id;
    m_selectedSubtopic.reset();
    startSelection(id == QLatin1String("all") ? std::nullopt : std::optional(id));
}

void ArchiveProvider::selectSubtopic(const std::optional<QString> &slug)
{
    if (slug == m_selectedSubtopic)
        return;
    m_selectedSubtopic = slug;
    if (slug)
        startSelection(slug);
    else
        startSelection(m_selectedTab == QLatin1String("all") ? std::nullopt : std::optional(m_selectedTab));
}

void ArchiveProvider::startSelection(std::optional<QString> slug)
{
    fireAndForget(select(std::move(slug)), QStringLiteral("archive: selection"));
}

QCoro::Task<> ArchiveProvider::select(std::optional<QString> slug)
{
    // Each call takes a new number. If choice 1 still waits when choice 2 starts, the answer to 1
    // finds the counter at 2 and is dropped, without being cached or touching the loading flag
    // that now belongs to 2.
    const int generation = ++m_selectGeneration;
    m_topicError.reset();

    // A fresh query: filters of the previous selection do not carry over, only a sort the user
    // picked.
    CatalogQuery base;
    if (m_userSorted) {
        base.sort = query().sort;
        base.order = query().order;
    }
    if (!slug) {
        // An earlier choice may have left this set, and its outdated answer will not clear it.
        m_topicLoading = false;
        co_await apply(base, false);
        co_return;
    }

    std::optional<ArchiveLink> link;
    // A cached entry can itself be empty, meaning the topic is known to have no archive link; that
    // too saves asking again.
    if (const auto cached = m_archiveLinks.constFind(*slug); cached != m_archiveLinks.constEnd()) {
        link = *cached;
        m_topicLoading = false;
    } else {
        m_topicLoading = true;
        Q_EMIT changed();
        const auto self = guardThis(this);
        const ApiResult<TopicPage> result = co_await m_topicSource.topic(*slug);
        if (!self || generation != m_selectGeneration)
            co_return;
        m_topicLoading = false;
        // A failure is not cached and leaves the listing as it was, so retry() asks for the topic
        // again.
        if (const ApiFailure *failure = result.failure()) {
            m_topicError = FailureText::of(*failure);
            Q_EMIT changed();
            co_return;
        }
        link = result.success()->data.topic.archive;
        m_archiveLinks.insert(*slug, link);
    }

    // A topic without a link shows the unscoped catalogue.
    if (!link) {
        co_await apply(base, false);
        co_return;
    }
    CatalogQuery scoped;
    scoped.scope = link->scope;
    scoped.sort = m_userSorted ? base.sort : link->sort;
    scoped.order = m_userSorted ? base.order : link->order;
    co_await apply(scoped, link->freeOnly);
}

// A topic error repeats the selection, as the listing was never asked for; otherwise the listing
// itself is reloaded.
void ArchiveProvider::retry()
{
    if (!m_topicError) {
        requestRefresh();
        return;
    }
    if (m_selectedSubtopic)
        startSelection(m_selectedSubtopic);
    else
        startSelection(m_selectedTab == QLatin1String("all") ? std::nullopt : std::optional(m_selectedTab));
}

void ArchiveProvider::changeSort(const QString &key)
{
    // Never set back in this class: from here on the user's sort wins over the sort and order of
    // each topic's link.
    m_userSorted = true;
    CatalogFeed::changeSort(key);
}

} // namespace lv
