#pragma once

#include "catalog_feed.h"
#include "catalog_source.h"
#include "models/item_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QHash>

#include <optional>

namespace lv {

class Clock;

// One option row of the filter dialog.
struct FilterOptionRow
{
    enum State { None, Included, Excluded };
    QString value;
    QString label;
    QString text; // "به‌جز " and the label when excluded
    qint64 count = 0;
    int state = None;
    bool operator==(const FilterOptionRow &) const = default;
};

// The options of one group as its section lists them (filtered by the search
// text while the group is open).
class FilterOptionModel : public ItemListModel<FilterOptionRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the filter dialog")

public:
    enum Role { ValueRole = Qt::UserRole + 1, LabelRole, TextRole, CountRole, StateRole };
    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// One group section of the filter dialog, drawn from the latest facets and the draft.
struct FilterGroupRow
{
    Q_GADGET
    QML_VALUE_TYPE(filterGroupRow)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(int activeCount MEMBER activeCount)
    Q_PROPERTY(bool expanded MEMBER expanded)
    Q_PROPERTY(QString hint MEMBER hint)
    Q_PROPERTY(bool searchable MEMBER searchable)
    Q_PROPERTY(bool showsRange MEMBER showsRange)
    Q_PROPERTY(bool minimumOnly MEMBER minimumOnly)
    Q_PROPERTY(double min MEMBER min)
    Q_PROPERTY(double max MEMBER max)
    Q_PROPERTY(double step MEMBER step)
    Q_PROPERTY(int divisions MEMBER divisions)
    Q_PROPERTY(int decimals MEMBER decimals)
    Q_PROPERTY(bool rangeSet MEMBER rangeSet)
    Q_PROPERTY(double lower MEMBER lower)
    Q_PROPERTY(double upper MEMBER upper)
    Q_PROPERTY(QString rangeLabel MEMBER rangeLabel)

public:
    QString key;
    QString label;
    QString kind; // the wire word: single, multi, multi_exclude, range, toggles
    int activeCount = 0;
    bool expanded = false;
    QString hint;
    bool searchable = false;
    bool showsRange = false;
    bool minimumOnly = false;
    double min = 0;
    double max = 0;
    double step = 1;
    int divisions = 1;
    int decimals = 0;
    bool rangeSet = false;
    double lower = 0;
    double upper = 0;
    QString rangeLabel;
    bool operator==(const FilterGroupRow &) const = default;
};

// The group sections of the filter dialog: the role "group" is the section's
// FilterGroupRow, "options" the model of its options, kept per key while the
// dialog is open.
class FilterGroupModel : public ItemListModel<FilterGroupRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the filter dialog")

public:
    enum Role { KeyRole = Qt::UserRole + 1, GroupRole, OptionsRole };
    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    FilterOptionModel *optionsOf(const QString &key);

private:
    QHash<QString, FilterOptionModel *> m_options;
};

// What one opening of the dialog starts from when no feed holds it: the
// facets fetched for it and the query to edit.
struct FilterDialogStart
{
    Q_GADGET
    QML_VALUE_TYPE(filterDialogStart)

public:
    CatalogFilters filters;
    CatalogQuery query;
};

// The advanced filter dialog's state for one opening: a draft copy of the
// query, the facets shown, the one open group, and the option counts kept up
// to date 350 ms after the last edit (older count answers are dropped).
class FilterDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lv::FilterGroupModel *groups READ groupModel CONSTANT)
    Q_PROPERTY(qint64 total READ total NOTIFY changed)
    Q_PROPERTY(bool hasFilters READ hasFilters NOTIFY changed)
    Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY changed)
    Q_PROPERTY(QString expandedKey READ expandedKeyText NOTIFY changed)
    Q_PROPERTY(QString optionFilter READ optionFilter WRITE setOptionFilter NOTIFY changed)
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)

public:
    static constexpr int kCountDelayMs = 350;

    explicit FilterDialogState(QObject *parent = nullptr);

    // Tests give their own source and clock; the default reads the repositories.
    void setSource(CatalogSource source) { m_source = std::move(source); }
    void setClock(Clock *clock) { m_clock = clock; }

    void start(CatalogFilters filters, CatalogQuery query);
    // Starts from a feed's facets and query.
    Q_INVOKABLE void startFrom(lv::CatalogFeed *feed);
    Q_INVOKABLE void startWith(const lv::FilterDialogStart &opening) { start(opening.filters, opening.query); }

    const CatalogQuery &draft() const { return m_draft; }
    const CatalogFilters &filters() const { return m_filters; }
    const std::optional<QString> &expandedKey() const { return m_expandedKey; }
    QString expandedKeyText() const { return m_expandedKey.value_or(QString()); }
    int countGeneration() const { return m_countGeneration; }
    qint64 total() const { return m_filters.total; }
    bool hasFilters() const { return m_draft.hasFilters(); }
    bool hasGroups() const { return !m_filters.groups.isEmpty(); }
    QString optionFilter() const { return m_optionFilter; }
    void setOptionFilter(const QString &text);
    // The sections as they are drawn: one row per group of the facets.
    QList<FilterGroupRow> groups() const;
    FilterGroupModel *groupModel() { return &m_groups; }
    // The options listed in the section of `key`.
    QList<FilterOptionRow> options(const QString &key) const;
    FilterOptionRow::State stateOf(const QString &key, const QString &value) const;

    Q_INVOKABLE void tapOption(const QString &key, const QString &value);
    Q_INVOKABLE void setToggle(const QString &key, const QString &value, bool on);
    // A two-thumb move: both bounds, whole numbers.
    Q_INVOKABLE void setBounds(const QString &key, double lower, double upper);
    // A minimum slider's move: the value unrounded, no upper bound.
    Q_INVOKABLE void setMinimum(const QString &key, double value);
    Q_INVOKABLE void removeRange(const QString &key);
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void toggleGroup(const QString &key);

    // Ends the opening with the draft, or with nothing.
    Q_INVOKABLE void apply();
    Q_INVOKABLE void dismiss();
    bool isFinished() const { return m_finished; }
    const std::optional<CatalogQuery> &answer() const { return m_answer; }
    // The answer once the opening ends.
    [[nodiscard]] QCoro::Task<std::optional<CatalogQuery>> result();
    // Applies an answer to the feed; nothing when dismissed.
    Q_INVOKABLE void applyTo(lv::CatalogFeed *feed) const;

Q_SIGNALS:
    void changed();
    void finishedChanged();

private:
    void update(CatalogQuery draft);
    // The section rows and their options follow the facets and the draft.
    void redraw();
    [[nodiscard]] QCoro::Task<> countAfterDelay(int edit);
    const FilterGroup *group(const QString &key) const;
    void finish(std::optional<CatalogQuery> answer);

    CatalogSource m_source;
    Clock *m_clock = nullptr;
    CatalogQuery m_draft;
    CatalogFilters m_filters;
    std::optional<QString> m_expandedKey;
    QString m_optionFilter;
    int m_countGeneration = 0;
    int m_edit = 0; // moves on with every edit: a pending delay of an older edit does nothing
    bool m_finished = false;
    std::optional<CatalogQuery> m_answer;
    FilterGroupModel m_groups;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::FilterGroupRow)
Q_DECLARE_METATYPE(lv::FilterDialogStart)
