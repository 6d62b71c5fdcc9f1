/*
 * Loads one person's details and works side by side and turns them into the values and row models
 * a page shows. A load first looks in a cache shared by every provider. On a miss it starts both
 * requests, and whichever finishes last lets finishLoad() build the model, cache it and fill the
 * four lists. A load counter ties each answer to the load that asked for it, so starting another
 * load or disposing the provider makes a late answer fall away.
 */
#include "person_provider.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "features/content/title_html.h"
#include "repositories/people_repository.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"


namespace lv {

namespace {

// Blank text counts as absent, so "  " gives nullopt and callers can fall back to another value by
// testing the optional alone.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QVariantList variantList(const QList<PostItem> &items)
{
    QVariantList list;
    for (const PostItem &item : items)
        list.append(QVariant::fromValue(item));
    return list;
}

} // namespace

PersonDetailModel PersonDetailModel::fromV3(const PersonDetail &detail, const QList<PersonCredit> &credits)
{
    PersonDetailModel model;
    model.name = detail.name;
    model.imageUrl = detail.imageUrl;
    model.nameFa = trimmedOrNone(detail.nameFa);
    model.placeOfBirth = trimmedOrNone(detail.placeOfBirth);
    model.knownFor = trimmedOrNone(detail.knownFor);
    model.biography = trimmedOrNone(detail.bio.fa);
    // The Persian biography wins; the English one is used only when the Persian is missing or
    // blank.
    if (!model.biography)
        model.biography = trimmedOrNone(detail.bio.en);
    model.birthDate = detail.birthDateJalali;
    model.deathDate = detail.deathDateJalali;
    if (detail.age)
        model.age = QString::number(*detail.age);
    for (const PersonCredit &credit : credits) {
        const PostItem item = PostItem::fromCard(credit.content);
        // Works are split by the type of their card, in the order received; a work of any other
        // type appears in neither list.
        if (item.type == QLatin1String("movies"))
            model.movieCredits.append(item);
        else if (item.type == QLatin1String("series"))
            model.seriesCredits.append(item);
    }
    return model;
}

QList<PersonFact> PersonDetailModel::facts() const
{
    struct Fact
    {
        const char *label;
        int glyph;
        // A reference into this model, which holds because the table lives only as long as the
        // call.
        const std::optional<QString> &value;
    };
    const Fact all[] = {
        {"تاریخ تولد", 59792, birthDate},
        {"تاریخ وفات", 59797, deathDate},
        {"محل تولد", 60125, placeOfBirth},
    };
    QList<PersonFact> listed;
    for (const Fact &fact : all) {
        const QString value = fact.value.value_or(QString()).trimmed();
        if (value.isEmpty() || value == QLatin1String("N/A"))
            continue;
        listed.append({QString::fromUtf8(fact.label), fact.glyph, *fact.value});
    }
    return listed;
}

QList<PersonFact> PersonDetailModel::chips() const
{
    QList<PersonFact> listed;
    if (knownFor)
        listed.append({QString(), 60518, *knownFor});
    // Chips carry an empty label, so the unit goes into the value: an age of "54" becomes "54
    // سال".
    if (age)
        listed.append({QString(), 60498, *age + QStringLiteral(" سال")});
    return listed;
}

QString PersonDetailModel::biographyHtml() const
{
    return biography ? TitleHtml::safeFragment(*biography) : QString();
}

QVariantList PersonDetailModel::movieCreditList() const
{
    return variantList(movieCredits);
}

QVariantList PersonDetailModel::seriesCreditList() const
{
    return variantList(seriesCredits);
}

QVariant PersonFactModel::data(const QModelIndex &index, int role) const
{
    // An index without a row gives an invalid QVariant.
    const PersonFact *fact = itemAt(index);
    if (!fact)
        return {};
    switch (role) {
    case LabelRole: return fact->label;
    case GlyphRole: return fact->glyph;
    case ValueRole: return fact->value;
    default: return {};
    }
}

QHash<int, QByteArray> PersonFactModel::roleNames() const
{
    return {{LabelRole, "label"}, {GlyphRole, "glyph"}, {ValueRole, "value"}};
}

QVariant PersonWorksModel::data(const QModelIndex &index, int role) const
{
    const PostItem *item = itemAt(index);
    if (!item)
        return {};
    switch (role) {
    case ItemRole: return QVariant::fromValue(*item);
    case CardIdRole: return item->id;
    default: return {};
    }
}

void PersonWorksModel::setWorks(const QList<PostItem> &works)
{
    if (works == m_works)
        return;
    m_works = works;
    showRows();
    // Sent even when the visible rows stay the same: with a limit of 12, going from 15 works to 20
    // leaves the rows' number at 12 but changes the total.
    Q_EMIT worksChanged();
}

QVariantList PersonWorksModel::workList() const
{
    return variantList(m_works);
}

void PersonWorksModel::setWorkList(const QVariantList &works)
{
    QList<PostItem> items;
    // Entries that do not hold a PostItem are skipped, so the list coming from QML may end up
    // shorter here.
    for (const QVariant &work : works)
        if (work.canConvert<PostItem>())
            items.append(work.value<PostItem>());
    setWorks(items);
}

void PersonWorksModel::setLimit(int limit)
{
    if (limit == m_limit)
        return;
    m_limit = limit;
    showRows();
    Q_EMIT worksChanged();
}

void PersonWorksModel::showRows()
{
    // With a limit of 12, 30 works show 12 rows and 5 works show 5; a limit of 0 or below shows
    // them all.
    updateRows(*this, m_limit > 0 ? m_works.mid(0, m_limit) : m_works);
}

PersonCreditPages::PersonCreditPages(Fetch fetch, QObject *parent) : PagedList(parent), m_fetch(std::move(fetch))
{
    setPageLimit(PersonProvider::kMaxCreditPages);
    setLoadsEveryPage(true);
}

void PersonCreditPages::start(qint64 personId)
{
    // Set before refresh(), because fetchPage() reads the id from this member.
    m_personId = personId;
    refresh();
}

// The repositories live as long as the container.
PeopleSource PeopleSource::fromRepositories()
{
    return {
        [](qint64 id) { return Lv::read(peopleRepositoryProvider)->person(id); },
        [](qint64 id, int page) { return Lv::read(peopleRepositoryProvider)->credits(id, page); },
    };
}

PersonProvider::PersonProvider(QObject *parent) : PersonProvider(PeopleSource::fromRepositories(), parent) { }

// m_source is declared before m_works in the class and so is built first; m_works copies its fetch
// function from it.
PersonProvider::PersonProvider(PeopleSource source, QObject *parent)
    : PageScopedHolder(parent), m_source(std::move(source)), m_works(m_source.credits)
{
    // Parenting members is sound here: they are destroyed before the QObject base, so each has
    // left the child list by the time the base deletes its children.
    m_works.setParent(this);
    m_facts.setParent(this);
    m_chips.setParent(this);
    m_movies.setParent(this);
    m_series.setParent(this);
    m_movies.setLimit(kRowWorks);
    m_series.setLimit(kRowWorks);
    connect(&m_works, &PagedListModel::changed, this, &PersonProvider::finishLoad);
}

PersonProvider::~PersonProvider()
{
    // Made outside a page (a test's view), it goes without its scope's disposal.
    dispose();
}

QHash<qint64, PersonDetailModel> &PersonProvider::cache()
{
    // Built on first use and kept until the program ends; nothing here limits its size.
    static QHash<qint64, PersonDetailModel> people;
    return people;
}

QString PersonProvider::title() const
{
    if (!m_person)
        return {};
    // fromV3() has already turned a blank Persian name into none, so the fallback covers blank
    // names too.
    return m_person->nameFa.value_or(m_person->name);
}

void PersonProvider::safeNotify()
{
    if (!isDisposed())
        Q_EMIT changed();
}

void PersonProvider::load(qint64 id)
{
    fireAndForget(fetchPersonDetail(id), QStringLiteral("person: load"));
}

void PersonProvider::retry()
{
    fireAndForget(fetchPersonDetail(), QStringLiteral("person: retry"));
}

void PersonProvider::disposed()
{
    // Moves the counter on so that a fetch still waiting for its details finds a different number
    // and stops.
    ++m_load;
    m_detail.reset();
    m_works.abandon();
}

void PersonProvider::showPerson()
{
    // With no person yet, an empty model clears all four lists.
    const PersonDetailModel shown = m_person.value_or(PersonDetailModel{});
    updateRows(m_facts, shown.facts());
    updateRows(m_chips, shown.chips());
    m_movies.setWorks(shown.movieCredits);
    m_series.setWorks(shown.seriesCredits);
}

QCoro::Task<> PersonProvider::fetchPersonDetail(std::optional<qint64> requested)
{
    // A retry passes no id and repeats the last one; before any id was asked for there is nothing
    // to load.
    const std::optional<qint64> chosen = requested ? requested : m_personId;
    if (!chosen || isDisposed())
        co_return;
    const qint64 id = *chosen;
    m_personId = id;
    const int load = ++m_load;
    // Dropped before the works restart: finishLoad() runs on their change signals and must not
    // pair an earlier person's details with them.
    m_detail.reset();
    if (const auto it = cache().constFind(id); it != cache().cend()) {
        m_works.abandon();
        m_person = *it;
        m_isLoading = false;
        m_error.reset();
        showPerson();
        safeNotify();
        co_return;
    }
    m_isLoading = true;
    m_error.reset();
    safeNotify();

    const auto self = guardThis(this);
    // Both start here: the details and the pages of works run side by side.
    QCoro::Task<ApiResult<PersonDetail>> detailTask = m_source.person(id);
    m_works.start(id);
    ApiResult<PersonDetail> detail = co_await std::move(detailTask);
    // The provider may be gone after the wait, so self is tested before any member is read. If
    // person 7 is load 1 and person 9 then starts load 2, the answer for 7 finds 1 against 2 and
    // is dropped.
    if (!self || isDisposed() || load != m_load)
        co_return;
    m_detail = std::move(detail);
    finishLoad();
}

void PersonProvider::finishLoad()
{
    // Called both when the details arrive and on each change of the works; it goes on only when
    // the details are held and no page is being read.
    if (isDisposed() || !m_detail || m_works.loading())
        return;
    // Taking the answer out empties m_detail, so a later change signal from the works cannot
    // finish the same load twice.
    const ApiResult<PersonDetail> detail = *std::exchange(m_detail, std::nullopt);
    if (const auto *success = detail.success()) {
        // Also after a failed page of works: kept with the works read before it.
        const PersonDetailModel model = PersonDetailModel::fromV3(success->data, m_works.items());
        // Only a success is cached, so a retry after a failure asks the service again.
        cache().insert(*m_personId, model);
        m_person = model;
    } else {
        m_error = FailureText::of(*detail.failure());
    }
    m_isLoading = false;
    showPerson();
    safeNotify();
}

} // namespace lv
