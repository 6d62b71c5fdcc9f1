/*
 * Keeps a draft of the query while the filter dialog is open and gives it back only when applied.
 * User edits build a new draft and pass it to update(), which redraws at once with the counts at
 * hand and schedules a recount. The recount replaces the facets, never the draft. Opening a
 * section or typing in its search field only redraws. finish() ends the opening once; after that
 * edits and late counts are ignored, and result() and applyTo() read the stored answer.
 */
#include "filter_dialog_state.h"

#include "catalog_feed.h"
#include "filter_chip.h"
#include "range_rules.h"
#include "support/clock.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

#include <QCoroSignal>

#include <algorithm>

namespace lv {

namespace {

// Copies the map in its order with the key's new set (a new key goes last),
// dropping every empty set.
FilterSelections withSet(const FilterSelections &map, const QString &key, const ValueSet &set)
{
    FilterSelections out;
    bool placed = false;
    for (const auto &[k, values] : map) {
        const ValueSet &kept = k == key ? set : values;
        placed = placed || k == key;
        if (!kept.isEmpty())
            out.insert(k, kept);
    }
    if (!placed && !set.isEmpty())
        out.insert(key, set);
    return out;
}

double asDouble(const RangeNumber &n)
{
    return std::visit([](auto v) { return double(v); }, n);
}

// A long list of options gets a search field; switches never do.
bool searchable(const FilterGroup &g)
{
    // Six options still go without the field; seven get it.
    return g.options.size() > 6 && g.kind != FilterKind::toggles;
}

} // namespace

FilterDialogState::FilterDialogState(QObject *parent) : QObject(parent)
{
    // The model is a member, destroyed before the QObject base, so it leaves the child list in
    // time and is not deleted twice.
    m_groups.setParent(this);
}

void FilterDialogState::start(CatalogFilters filters, CatalogQuery query)
{
    m_filters = std::move(filters);
    m_draft = std::move(query);
    redraw();
}

// Does nothing until the feed has its facets. Both parts are copied, so later changes in the feed
// don't reach the open dialog.
void FilterDialogState::startFrom(CatalogFeed *feed)
{
    if (!feed || !feed->facets())
        return;
    start(*feed->facets(), feed->query());
}

void FilterDialogState::setOptionFilter(const QString &text)
{
    // The search text is no part of the query, so a change redraws but asks for no counts.
    if (text == m_optionFilter)
        return;
    m_optionFilter = text;
    redraw();
}

// The pointer leads into m_filters and is void once start() or a count answer replaces them.
const FilterGroup *FilterDialogState::group(const QString &key) const
{
    for (const FilterGroup &g : m_filters.groups)
        if (g.key == key)
            return &g;
    return nullptr;
}

// The selected set is asked first, so a value found in both sets shows as Included. Exclusions
// show only in multiExclude groups.
FilterOptionRow::State FilterDialogState::stateOf(const QString &key, const QString &value) const
{
    if (const ValueSet *set = m_draft.selected.find(key); set && set->contains(value))
        return FilterOptionRow::Included;
    const FilterGroup *g = group(key);
    if (g && g->kind == FilterKind::multiExclude) {
        if (const ValueSet *set = m_draft.excluded.find(key); set && set->contains(value))
            return FilterOptionRow::Excluded;
    }
    return FilterOptionRow::None;
}

QVariant FilterOptionModel::data(const QModelIndex &index, int role) const
{
    const FilterOptionRow *option = itemAt(index);
    if (!option)
        return {};
    switch (role) {
    case ValueRole: return option->value;
    case LabelRole: return option->label;
    case TextRole: return option->text;
    case CountRole: return option->count;
    case StateRole: return option->state;
    default: return {};
    }
}

QHash<int, QByteArray> FilterOptionModel::roleNames() const
{
    // The state goes out as "selection", since a QML Item already has a "state" property of its
    // own.
    return {{ValueRole, "value"}, {LabelRole, "label"}, {TextRole, "text"}, {CountRole, "count"}, {StateRole, "selection"}};
}

QVariant FilterGroupModel::data(const QModelIndex &index, int role) const
{
    const FilterGroupRow *group = itemAt(index);
    if (!group)
        return {};
    switch (role) {
    case KeyRole: return group->key;
    case GroupRole: return QVariant::fromValue(*group);
    // Null until optionsOf() has made the key's model, which redraw() does before it updates the
    // section rows.
    case OptionsRole: return QVariant::fromValue(m_options.value(group->key));
    default: return {};
    }
}

QHash<int, QByteArray> FilterGroupModel::roleNames() const
{
    return {{KeyRole, "key"}, {GroupRole, "group"}, {OptionsRole, "options"}};
}

FilterOptionModel *FilterGroupModel::optionsOf(const QString &key)
{
    // A reference to the hash's slot: the lookup adds a null entry for a new key, and the
    // assignment below fills it. The models are children of this one and are freed with it.
    FilterOptionModel *&model = m_options[key];
    if (!model)
        model = new FilterOptionModel(this);
    return model;
}

QList<FilterOptionRow> FilterDialogState::options(const QString &key) const
{
    QList<FilterOptionRow> out;
    const FilterGroup *g = group(key);
    if (!g)
        return out;
    const bool filtered = searchable(*g);
    // The search text applies to the open group alone; the others list all their options.
    const QString needle = m_expandedKey == key ? m_optionFilter.toLower() : QString();
    for (const FilterOption &option : g->options) {
        if (filtered && !needle.isEmpty() && !option.label.toLower().contains(needle))
            continue;
        FilterOptionRow o{option.value, option.label, option.label, option.count, stateOf(g->key, option.value)};
        if (o.state == FilterOptionRow::Excluded)
            o.text = QStringLiteral("به\u200Cجز ") + option.label;
        out.append(o);
    }
    return out;
}

QList<FilterGroupRow> FilterDialogState::groups() const
{
    QList<FilterGroupRow> out;
    for (const FilterGroup &g : m_filters.groups) {
        FilterGroupRow row;
        row.key = g.key;
        row.label = g.label;
        row.kind = filterKindTable().wireOf(g.kind);
        row.activeCount = m_draft.activeCount(g.key);
        row.expanded = m_expandedKey == g.key;
        if (g.kind == FilterKind::multiExclude)
            row.hint = QStringLiteral("دوبار بزنید: «به\u200Cجز»");
        row.searchable = searchable(g);
        // An empty span (min equal to max) draws no slider. The check also ensures the ordered
        // limits that std::clamp needs below.
        if (g.range && g.range->max > g.range->min) {
            const FilterRange &r = *g.range;
            row.showsRange = true;
            row.minimumOnly = RangeRules::isMinimumOnly(g.key);
            row.min = r.min;
            row.max = r.max;
            row.step = r.step > 0 ? r.step : 1;
            row.divisions = RangeRules::divisions(r.min, r.max, r.step);
            row.decimals = RangeRules::decimals(r.step);
            const RangeBounds *bounds = m_draft.ranges.find(g.key);
            row.rangeSet = bounds != nullptr;
            // A missing bound rests at its end of the slider, and one outside the facets' span is
            // pulled in: with a span of 0 to 10, a lower bound of 12 is drawn at 10. The draft
            // keeps its 12.
            row.lower = std::clamp(bounds && bounds->lower ? asDouble(*bounds->lower) : r.min, r.min, r.max);
            row.upper = std::clamp(bounds && bounds->upper ? asDouble(*bounds->upper) : r.max, r.min, r.max);
            if (!row.rangeSet)
                row.rangeLabel = QStringLiteral("همه");
            else if (row.minimumOnly)
                row.rangeLabel = QStringLiteral("از ") + RangeRules::label(row.lower, row.decimals);
            else
                row.rangeLabel = RangeRules::label(row.lower, row.decimals) + QStringLiteral(" تا ")
                    + RangeRules::label(row.upper, row.decimals);
        }
        out.append(row);
    }
    return out;
}

void FilterDialogState::redraw()
{
    // The options first: a section's row that changes finds its options ready.
    for (const FilterGroup &g : m_filters.groups)
        updateRows(*m_groups.optionsOf(g.key), options(g.key));
    // The rows are updated before changed() goes out, so its listeners find the models current.
    updateRows(m_groups, groups());
    Q_EMIT changed();
}

void FilterDialogState::update(CatalogQuery draft)
{
    if (m_finished)
        return;
    m_draft = std::move(draft);
    redraw();
    // Moving m_edit on here makes every delay still pending from an earlier edit stale.
    fireAndForget(countAfterDelay(++m_edit), QStringLiteral("filter dialog: counts"));
}

// Two counters guard the two waits. Edits at 0 and 200 ms: the first delay ends at 350, finds
// m_edit moved on and stops; the second ends at 550 and asks. m_countGeneration then drops an
// answer overtaken by a later request. An edit alone doesn't drop it: until that edit's own
// request starts, the older answer is still shown.
QCoro::Task<> FilterDialogState::countAfterDelay(int edit)
{
    const auto self = guardThis(this);
    Clock &clock = m_clock ? *m_clock : Clock::system();
    co_await clock.sleep(kCountDelayMs);
    // The dialog may be gone after a wait, so self is tested before any member is read.
    if (!self || m_finished || edit != m_edit)
        co_return;
    const int generation = ++m_countGeneration;
    if (!m_source.filters)
        m_source = CatalogSource::fromRepositories();
    const ApiResult<CatalogFilters> result = co_await m_source.filters(m_draft);
    if (!self || m_finished || generation != m_countGeneration)
        co_return;
    // A failed count leaves the last facets and their counts in place.
    if (const auto *success = result.success()) {
        m_filters = success->data;
        redraw();
    }
}

void FilterDialogState::tapOption(const QString &key, const QString &value)
{
    const FilterGroup *g = group(key);
    if (!g)
        return;
    ValueSet selected = m_draft.selected.value(key);
    switch (g->kind) {
    // With "a" chosen, tapping "b" leaves only "b"; tapping "b" again leaves nothing.
    case FilterKind::single:
        update(m_draft.copyWith(
            {.selected = withSet(m_draft.selected, key, selected.contains(value) ? ValueSet{} : ValueSet{value})}));
        return;
    case FilterKind::multi:
    case FilterKind::toggles:
        if (selected.contains(value))
            selected.remove(value);
        else
            selected.add(value);
        update(m_draft.copyWith({.selected = withSet(m_draft.selected, key, selected)}));
        return;
    // Taps cycle a value through included, excluded and none. The move from selected to excluded
    // is one update, so the value is never drawn in both or neither, and one count follows.
    case FilterKind::multiExclude: {
        ValueSet excluded = m_draft.excluded.value(key);
        if (selected.contains(value)) {
            selected.remove(value);
            excluded.add(value);
            update(m_draft.copyWith({.selected = withSet(m_draft.selected, key, selected),
                                     .excluded = withSet(m_draft.excluded, key, excluded)}));
        } else if (excluded.contains(value)) {
            excluded.remove(value);
            update(m_draft.copyWith({.excluded = withSet(m_draft.excluded, key, excluded)}));
        } else {
            selected.add(value);
            update(m_draft.copyWith({.selected = withSet(m_draft.selected, key, selected)}));
        }
        return;
    }
    // Ranges have no options to tap; setBounds() and setMinimum() edit them.
    case FilterKind::range:
        return;
    }
}

void FilterDialogState::setToggle(const QString &key, const QString &value, bool on)
{
    // Sets a state rather than flipping it, so a repeated call causes no edit and no recount.
    if (on == m_draft.selected.value(key).contains(value))
        return;
    ValueSet selected = m_draft.selected.value(key);
    if (on)
        selected.add(value);
    else
        selected.remove(value);
    update(m_draft.copyWith({.selected = withSet(m_draft.selected, key, selected)}));
}

void FilterDialogState::setBounds(const QString &key, double lower, double upper)
{
    FilterRanges ranges = m_draft.ranges;
    ranges.insert(key, {RangeRules::wholeBound(lower), RangeRules::wholeBound(upper)});
    update(m_draft.copyWith({.ranges = ranges}));
}

void FilterDialogState::setMinimum(const QString &key, double value)
{
    FilterRanges ranges = m_draft.ranges;
    // Stored as a real, so a minimum of 7 reads "7.0" in its chip, where setBounds() goes through
    // wholeBound().
    ranges.insert(key, {value, std::nullopt});
    update(m_draft.copyWith({.ranges = ranges}));
}

void FilterDialogState::removeRange(const QString &key)
{
    if (!m_draft.ranges.contains(key))
        return;
    FilterRanges ranges = m_draft.ranges;
    ranges.remove(key);
    update(m_draft.copyWith({.ranges = ranges}));
}

void FilterDialogState::clearAll()
{
    update(m_draft.cleared());
}

// One group is open at a time, so opening one closes the other. Opening also clears the search
// text; text left after closing has no effect, as options() uses it only for the open group.
void FilterDialogState::toggleGroup(const QString &key)
{
    if (m_expandedKey == key) {
        m_expandedKey.reset();
    } else {
        m_expandedKey = key;
        m_optionFilter.clear();
    }
    redraw();
}

void FilterDialogState::finish(std::optional<CatalogQuery> answer)
{
    // The first ending wins: dismiss() after apply() keeps the applied draft.
    if (m_finished)
        return;
    m_finished = true;
    // Stored before the signal, because result() wakes on it and reads m_answer.
    m_answer = std::move(answer);
    Q_EMIT finishedChanged();
}

void FilterDialogState::apply()
{
    finish(m_draft);
}

void FilterDialogState::dismiss()
{
    finish(std::nullopt);
}

QCoro::Task<std::optional<CatalogQuery>> FilterDialogState::result()
{
    // An opening that has already ended answers at once, as finishedChanged() won't come again. A
    // dialog destroyed while awaited gives the same empty answer as a dismissed one.
    if (!m_finished) {
        const auto self = guardThis(this);
        co_await qCoro(this, &FilterDialogState::finishedChanged);
        if (!self)
            co_return std::nullopt;
    }
    co_return m_answer;
}

void FilterDialogState::applyTo(CatalogFeed *feed) const
{
    // Before the end m_answer is empty, so an early call does nothing, just as after dismiss().
    if (feed && m_answer)
        feed->applyLater(*m_answer);
}

} // namespace lv
