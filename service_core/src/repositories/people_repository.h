#pragma once

#include "api/api_result.h"
#include "models/paged.h"
#include "models/people_models.h"

#include <QCoroTask>

namespace lv {

class ApiClient;

// The person page: one person's details and the pages of the person's works.
// Stateless; no request carries the auth flag.
class PeopleRepository
{
public:
    static constexpr int kCreditsPageSize = 21;

    explicit PeopleRepository(ApiClient &api) : m_api(api) { }

    [[nodiscard]] QCoro::Task<ApiResult<PersonDetail>> person(qint64 personId);
    [[nodiscard]] QCoro::Task<ApiResult<Paged<PersonCredit>>> credits(qint64 personId, int page);

    // The readers of the answers' data; they throw ParseError.
    static PersonDetail personData(const QJsonValue &data);
    static QList<PersonCredit> creditsData(const QJsonValue &data);

private:
    ApiClient &m_api;
};

} // namespace lv
