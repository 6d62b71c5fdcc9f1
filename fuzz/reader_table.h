#pragma once

// The readers the fuzz target feeds with arbitrary input, and the one step that
// runs an input through them; the regression test replays saved inputs with it.
//
// One input: the first byte picks a reader (modulo the table's size) and the
// rest is what that reader gets: the raw answer body for the envelope, JSON data
// for the others. A ParseError is an expected outcome; anything else escaping,
// a crash, a hang or a sanitizer report is a fault.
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

using Read = void (*)(const QByteArray &text);

// Any JSON value, also a bare scalar; null when the text is not JSON.
inline QJsonValue jsonOf(const QByteArray &text)
{
    const QJsonArray array = QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("]")).array();
    return array.size() == 1 ? array.at(0) : QJsonValue();
}

// The body of an answer as the client reads it.
inline void envelope(const QByteArray &body)
{
    if (const auto decoded = Envelope::decode(body)) {
        const ApiMeta meta = ApiMeta::fromJson(decoded->meta(), QStringLiteral("fuzz"));
        (void)decoded->failure(500, meta);
        (void)decoded->data();
    }
}

struct Reader
{
    const char *name;
    Read read;
};

// A model's own reader, given the data as an object (anything else as {}).
template<typename M>
void model(const QByteArray &text)
{
    (void)M::fromJson(jsonOf(text).toObject());
}

// A reader of an answer's whole data, as the repository runs it.
template<auto Step>
void step(const QByteArray &text)
{
    (void)Step(jsonOf(text));
}

// Any other reader of a JSON value.
template<void (*Read)(const QJsonValue &)>
void value(const QByteArray &text)
{
    Read(jsonOf(text));
}

namespace detail {
inline void cardList(const QJsonValue &d) { (void)_list(d, &ContentCard::fromJson); }
inline void continueList(const QJsonValue &d) { (void)_list(d, &ContinueItem::fromJson); }
inline void homeWidget(const QJsonValue &d) { (void)HomeWidget::fromJson(d.toObject()); }
inline void pagination(const QJsonValue &d) { (void)Pagination::fromJson(d); }
inline void apiMeta(const QJsonValue &d) { (void)ApiMeta::fromJson(d, QStringLiteral("fuzz")); }
inline void tokenPair(const QJsonValue &d)
{
    QString error;
    (void)TokenPair::fromJson(d, &error);
}
inline void versions(const QJsonValue &d)
{
    (void)UpdateInfo::compareVersions(d.toArray().at(0).toString(), d.toArray().at(1).toString());
}
// The signed configuration document, as text.
inline void appConfig(const QByteArray &text)
{
    (void)AppConfig::verify(QString::fromUtf8(text), QStringLiteral("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="));
}
} // namespace detail

inline const std::vector<Reader> &readers()
{
    static const std::vector<Reader> table{
        {"Envelope", &envelope},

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
        {"_list of ContentCard", value<&detail::cardList>},
        {"_list of ContinueItem", value<&detail::continueList>},

        // Models on their own.
        {"HomeWidget", value<&detail::homeWidget>},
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
        {"Pagination", value<&detail::pagination>},
        {"ApiMeta", value<&detail::apiMeta>},
        {"TokenPair", value<&detail::tokenPair>},
        {"AppConfig::verify", &detail::appConfig},
        {"UpdateInfo::compareVersions", value<&detail::versions>},
    };
    return table;
}

inline const Reader &readerOf(const uint8_t *data, size_t size)
{
    return readers()[size ? data[0] % readers().size() : 0];
}

inline void runOne(const uint8_t *data, size_t size)
{
    const QByteArray rest = size ? QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)) : QByteArray();
    try {
        readerOf(data, size).read(rest);
    } catch (const ParseError &) {
        // An answer the readers refuse: the expected outcome.
    }
}

// The index of a reader by name, for writing inputs; -1 when there is none.
inline int indexOf(const char *name)
{
    for (size_t i = 0; i < readers().size(); ++i)
        if (QByteArrayView(readers()[i].name) == QByteArrayView(name))
            return int(i);
    return -1;
}

} // namespace lv::fuzz
