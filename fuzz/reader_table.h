#pragma once

// The readers the fuzz target feeds with arbitrary input, and the one step that
// runs an input through them; the regression test replays saved inputs with it.
//
// One input: all its bytes go to Envelope::decode; the first byte then picks a
// reader (modulo the table's size) and the rest is that reader's JSON data. A
// ParseError is an expected outcome; anything else escaping is a fault.
//
// Append new readers at the end: saved inputs name their reader by position.

#include "api/api_meta.h"
#include "api/envelope.h"
#include "api/parse_error.h"
#include "auth/token_pair.h"
#include "domains/app_config.h"
#include "models/account_models.h"
#include "models/auth_models.h"
#include "models/catalog_models.h"
#include "models/comment_models.h"
#include "models/download_models.h"
#include "models/episode_list_models.h"
#include "models/feed_models.h"
#include "models/finance_models.h"
#include "models/lv_action.h"
#include "models/notification_models.h"
#include "models/people_models.h"
#include "models/playback_models.h"
#include "models/server_config.h"
#include "models/title_card_models.h"
#include "models/title_detail_models.h"
#include "models/topic_models.h"
#include "repositories/catalog_repository.h"
#include "repositories/comments_repository.h"
#include "repositories/discover_repository.h"
#include "repositories/finance_repository.h"
#include "repositories/list_readers.h"
#include "repositories/notifications_repository.h"
#include "repositories/people_repository.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lv::fuzz {

using Read = void (*)(const QJsonValue &data);

struct Reader
{
    const char *name;
    Read read;
};

// A model's own reader, given the data as an object (anything else as {}).
template<typename M>
void model(const QJsonValue &data)
{
    (void)M::fromJson(data.toObject());
}

// A reader of an answer's whole data, as the repository runs it.
template<auto Step>
void step(const QJsonValue &data)
{
    (void)Step(data);
}

inline const std::vector<Reader> &readers()
{
    static const std::vector<Reader> table{
        // The answers' data as the repositories read it.
        {"CatalogRepository::catalogData", step<&CatalogRepository::catalogData>},
        {"CatalogRepository::filtersData", step<&CatalogRepository::filtersData>},
        {"CatalogRepository::searchData", step<&CatalogRepository::searchData>},
        {"CatalogRepository::trendingData", step<&CatalogRepository::trendingData>},
        {"DiscoverRepository::homeData", step<&DiscoverRepository::homeData>},
        {"DiscoverRepository::topicsData", step<&DiscoverRepository::topicsData>},
        {"DiscoverRepository::topicData", step<&DiscoverRepository::topicData>},
        {"CommentsRepository::listData", step<&CommentsRepository::listData>},
        {"CommentsRepository::postedData", step<&CommentsRepository::postedData>},
        {"CommentsRepository::voteData", step<&CommentsRepository::voteData>},
        {"CommentsRepository::removeData", step<&CommentsRepository::removeData>},
        {"PeopleRepository::personData", step<&PeopleRepository::personData>},
        {"PeopleRepository::creditsData", step<&PeopleRepository::creditsData>},
        {"NotificationsRepository::listData", step<&NotificationsRepository::listData>},
        {"NotificationsRepository::unreadCountData", step<&NotificationsRepository::unreadCountData>},
        {"NotificationsRepository::seenData", step<&NotificationsRepository::seenData>},
        {"FinanceRepository::plansData", step<&FinanceRepository::plansData>},
        {"FinanceRepository::subscriptionData", step<&FinanceRepository::subscriptionData>},
        {"FinanceRepository::purchasesData", step<&FinanceRepository::purchasesData>},
        {"FinanceRepository::purchaseData", step<&FinanceRepository::purchaseData>},
        {"FinanceRepository::couponData", step<&FinanceRepository::couponData>},
        {"FinanceRepository::purchaseStatusData", step<&FinanceRepository::purchaseStatusData>},
        {"parseWidgets", step<&parseWidgets>},
        {"_map", step<&_map>},
        {"_list of ContentCard", [](const QJsonValue &d) { (void)_list(d, &ContentCard::fromJson); }},
        {"_list of ContinueItem", [](const QJsonValue &d) { (void)_list(d, &ContinueItem::fromJson); }},

        // Models on their own.
        {"HomeWidget", [](const QJsonValue &d) { (void)HomeWidget::fromJson(d.toObject()); }},
        {"LvAction", model<LvAction>},
        {"ArchiveLink", model<ArchiveLink>},
        {"HeroItem", model<HeroItem>},
        {"TermCard", model<TermCard>},
        {"ImageSlide", model<ImageSlide>},
        {"TopicGroup", model<TopicGroup>},
        {"TopicDetail", model<TopicDetail>},
        {"CatalogFilters", model<CatalogFilters>},
        {"FilterGroup", model<FilterGroup>},
        {"Comment", model<Comment>},
        {"PersonDetail", model<PersonDetail>},
        {"AppNotification", model<AppNotification>},
        {"PlansPage", model<PlansPage>},
        {"SubscriptionInfo", model<SubscriptionInfo>},
        {"Purchase", model<Purchase>},
        {"PurchaseStart", model<PurchaseStart>},
        {"CouponQuote", model<CouponQuote>},
        {"ContentCard", model<ContentCard>},
        {"ContinueItem", model<ContinueItem>},
        {"PersonCard", model<PersonCard>},
        {"WatchlistChange", model<WatchlistChange>},
        {"ContentDetail", model<ContentDetail>},
        {"Credits", model<Credits>},
        {"RelatedContent", model<RelatedContent>},
        {"TitleState", model<TitleState>},
        {"EpisodeList", model<EpisodeList>},
        {"StreamOptions", model<StreamOptions>},
        {"ProgressSaved", model<ProgressSaved>},
        {"DownloadOptions", model<DownloadOptions>},
        {"Profile", model<Profile>},
        {"Dashboard", model<Dashboard>},
        {"SessionsPage", model<SessionsPage>},
        {"EasyLoginRequest", model<EasyLoginRequest>},
        {"AppUser", model<AppUser>},
        {"AuthResult", model<AuthResult>},
        {"OtpSent", model<OtpSent>},
        {"OtpVerification", model<OtpVerification>},
        {"PasswordResetDone", model<PasswordResetDone>},
        {"EasyLoginTicket", model<EasyLoginTicket>},
        {"EasyLoginStatus", model<EasyLoginStatus>},
        {"UserSession", model<UserSession>},
        {"ServerConfig", model<ServerConfig>},

        // Other readers of what the service sends.
        {"Pagination", [](const QJsonValue &d) { (void)Pagination::fromJson(d); }},
        {"ApiMeta", [](const QJsonValue &d) { (void)ApiMeta::fromJson(d, QStringLiteral("fuzz")); }},
        {"TokenPair", [](const QJsonValue &d) {
             QString error;
             (void)TokenPair::fromJson(d, &error);
         }},
        {"AppConfig::verify",
         [](const QJsonValue &d) {
             (void)AppConfig::verify(d.isString() ? d.toString() : QString::fromUtf8(QJsonDocument(d.toObject()).toJson()),
                                     QStringLiteral("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="));
         }},
        {"UpdateInfo::compareVersions",
         [](const QJsonValue &d) {
             (void)UpdateInfo::compareVersions(d.toArray().at(0).toString(), d.toArray().at(1).toString());
         }},
    };
    return table;
}

// Any JSON value, also a bare scalar; null when the text is not JSON.
inline QJsonValue jsonOf(const char *text, qsizetype size)
{
    const QByteArray wrapped = QByteArray("[") + QByteArray(text, size) + QByteArray("]");
    const QJsonArray array = QJsonDocument::fromJson(wrapped).array();
    return array.size() == 1 ? array.at(0) : QJsonValue();
}

inline void runOne(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto envelope = Envelope::decode(bytes)) {
        const ApiMeta meta = ApiMeta::fromJson(envelope->meta(), QStringLiteral("fuzz"));
        (void)envelope->failure(500, meta);
    }
    if (size == 0)
        return;
    const Reader &reader = readers()[data[0] % readers().size()];
    const QJsonValue value = jsonOf(bytes.constData() + 1, bytes.size() - 1);
    try {
        reader.read(value);
    } catch (const ParseError &) {
        // An answer the readers refuse: the expected outcome.
    }
}

} // namespace lv::fuzz
