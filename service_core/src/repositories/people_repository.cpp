/*
 * Fetches one person's details and the pages of that person's works. The id goes into the path,
 * and a static reader checks the shape of the answer's data before a model is built from it.
 */
#include "repositories/people_repository.h"

#include "api/api_client.h"
#include "repositories/list_readers.h"
#include "repositories/required_list.h"

namespace lv {

PersonDetail PeopleRepository::personData(const QJsonValue &data)
{
    return PersonDetail::fromJson(_map(data));
}

// Unlike _list, null data fails here.
QList<PersonCredit> PeopleRepository::creditsData(const QJsonValue &data)
{
    return requiredList(data, &PersonCredit::fromJson);
}

QCoro::Task<ApiResult<PersonDetail>> PeopleRepository::person(qint64 personId)
{
    ApiRequest r = ApiRequest::get(QStringLiteral("/people/%1").arg(personId));
    co_return co_await m_api.send<PersonDetail>(std::move(r), &personData);
}

QCoro::Task<ApiResult<Paged<PersonCredit>>> PeopleRepository::credits(qint64 personId, int page)
{
    // For person 7 and page 2 this asks for /people/7/credits with page=2 and per_page=21. Sending
    // the same size each time keeps the pages from overlapping.
    ApiRequest r = ApiRequest::get(QStringLiteral("/people/%1/credits").arg(personId),
                                   {{QStringLiteral("page"), page}, {QStringLiteral("per_page"), kCreditsPageSize}});
    ApiClient::Reader<QList<PersonCredit>> reader = &creditsData;
    co_return _paged(co_await m_api.send<QList<PersonCredit>>(std::move(r), std::move(reader)));
}

} // namespace lv
