#include "person_provider.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "features/content/title_html.h"
#include "repositories/people_repository.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

#include <QVariantMap>

namespace lv {

namespace {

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
    if (!model.biography)
        model.biography = trimmedOrNone(detail.bio.en);
    model.birthDate = detail.birthDateJalali;
    model.deathDate = detail.deathDateJalali;
    if (detail.age)
        model.age = QString::number(*detail.age);
    for (const PersonCredit &credit : credits) {
        const PostItem item = PostItem::fromCard(credit.content);
        if (item.type == QLatin1String("movies"))
            model.movieCredits.append(item);
        else if (item.type == QLatin1String("series"))
            model.seriesCredits.append(item);
    }
    return model;
}

QVariantList PersonDetailModel::facts() const
{
    struct Fact
    {
        const char *label;
        int glyph;
        const std::optional<QString> &value;
    };
    const Fact all[] = {
        {"تاریخ تولد", 59792, birthDate},
        {"تاریخ وفات", 59797, deathDate},
        {"محل تولد", 60125, placeOfBirth},
    };
    QVariantList listed;
    for (const Fact &fact : all) {
        const QString value = fact.value.value_or(QString()).trimmed();
        if (value.isEmpty() || value == QLatin1String("N/A"))
            continue;
        listed.append(QVariantMap{{QStringLiteral("label"), QString::fromUtf8(fact.label)},
                                  {QStringLiteral("glyph"), fact.glyph},
                                  {QStringLiteral("value"), *fact.value}});
    }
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

// The repositories live as long as the container.
PeopleSource PeopleSource::fromRepositories()
{
    return {
        [](qint64 id) { return Lv::read(peopleRepositoryProvider)->person(id); },
        [](qint64 id, int page) { return Lv::read(peopleRepositoryProvider)->credits(id, page); },
    };
}

PersonProvider::PersonProvider(QObject *parent) : PersonProvider(PeopleSource::fromRepositories(), parent) { }

PersonProvider::PersonProvider(PeopleSource source, QObject *parent) : QObject(parent), m_source(std::move(source)) { }

PersonProvider::~PersonProvider()
{
    m_disposed = true;
}

QHash<qint64, PersonDetailModel> &PersonProvider::cache()
{
    static QHash<qint64, PersonDetailModel> people;
    return people;
}

QString PersonProvider::title() const
{
    if (!m_person)
        return {};
    return m_person->nameFa.value_or(m_person->name);
}

void PersonProvider::safeNotify()
{
    if (!m_disposed)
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

void PersonProvider::dispose()
{
    m_disposed = true;
}

QCoro::Task<> PersonProvider::fetchPersonDetail(std::optional<qint64> requested)
{
    const std::optional<qint64> chosen = requested ? requested : m_personId;
    if (!chosen)
        co_return;
    const qint64 id = *chosen;
    m_personId = id;
    if (const auto it = cache().constFind(id); it != cache().cend()) {
        m_person = *it;
        m_isLoading = false;
        m_error.reset();
        safeNotify();
        co_return;
    }
    m_isLoading = true;
    m_error.reset();
    safeNotify();

    const auto self = guardThis(this);
    // Both start here: the details and the pages of works run side by side.
    QCoro::Task<ApiResult<PersonDetail>> detailTask = m_source.person(id);
    QCoro::Task<Works> worksTask = allCredits(id);
    const ApiResult<PersonDetail> detail = co_await std::move(detailTask);
    const Works works = co_await std::move(worksTask);
    if (!self || m_disposed)
        co_return;
    if (const auto *success = detail.success()) {
        const PersonDetailModel model = PersonDetailModel::fromV3(success->data, works.credits);
        if (works.complete)
            cache().insert(id, model);
        m_person = model;
    } else {
        m_error = FailureText::of(*detail.failure());
    }
    m_isLoading = false;
    safeNotify();
}

QCoro::Task<PersonProvider::Works> PersonProvider::allCredits(qint64 id)
{
    Works works;
    const auto self = guardThis(this);
    for (int page = 1; page <= kMaxCreditPages; ++page) {
        const ApiResult<Paged<PersonCredit>> answer = co_await m_source.credits(id, page);
        if (!self || m_disposed)
            co_return works;
        const auto *success = answer.success();
        if (!success) {
            works.complete = false;
            co_return works;
        }
        works.credits.append(success->data.items);
        if (!success->data.hasMore)
            break;
    }
    co_return works;
}

} // namespace lv
