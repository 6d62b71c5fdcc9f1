/*
 * Feeds the profile dashboard: account data, subscription state, the edit form and a short list of
 * recent purchases. The getters keep no copies but read ProfileProvider's map at each call, so its
 * changed signal, passed on here, is what makes shown values current. Coming into view starts two
 * independent loads, the purchases and the profile. formFilled tells the form to take over the
 * loaded values, and save() sends back what the user made of them.
 */
#include "features/profile/profile_dashboard_state.h"

#include "core/lv/lv.h"
#include "features/profile/profile_provider.h"
#include "features/profile/purchase_view.h"
#include "features/shell/shell_provider.h"
#include "repositories/finance_repository.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/toast_utils.h"
#include "utils/ui_format.h"

#include <QDateTime>
#include <QTimer>

namespace lv {

RecentPurchasesModel::RecentPurchasesModel(QObject *parent) : PagedList(parent)
{
    setPageLimit(1);
}

QCoro::Task<ApiResult<Paged<Purchase>>> RecentPurchasesModel::fetchPage(int page)
{
    std::shared_ptr<FinanceRepository> finance = Lv::read(financeRepositoryProvider);
    const ApiResult<Paged<Purchase>> answer = co_await finance->purchases(page);
    // Cuts the page to its first kShown rows; mid() returns what there is when the page is
    // shorter.
    co_return answer.map([](const Paged<Purchase> &p) { return Paged<Purchase>{p.items.mid(0, kShown), false}; });
}

QVariant RecentPurchasesModel::data(const QModelIndex &index, int role) const
{
    // No item at the index gives an empty QVariant, as does a role not listed below.
    const Purchase *item = itemAt(index);
    if (!item)
        return {};
    const Purchase &p = *item;
    switch (role) {
    case TitleRole: return p.planTitle.value_or(QStringLiteral("خرید نامشخص"));
    case AmountTextRole: return formatToman(p.amountToman) + QStringLiteral(" تومان");
    case StatusRole: return QVariant::fromValue(PurchaseState::of(p.status));
    }
    return {};
}

QHash<int, QByteArray> RecentPurchasesModel::roleNames() const
{
    return {{TitleRole, "title"}, {AmountTextRole, "amountText"}, {StatusRole, "status"}};
}

ProfileDashboardState::ProfileDashboardState(QObject *parent)
    : QObject(parent), m_profile(ProfileProvider::instance()), m_recent(this)
{
    connect(&m_profile, &ProfileProvider::changed, this, &ProfileDashboardState::changed);
    connect(&ShellProvider::instance(), &ShellProvider::changed, this, &ProfileDashboardState::changed);
}

void ProfileDashboardState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    // Once per change into view; the view may be in the middle of its build.
    // Entering the account area straight onto another tab passes through this
    // one within the same turn, never drawn: that loads nothing.
    if (shown)
        QTimer::singleShot(0, this, [this] {
            // Read when the timer fires, not when it was set, so a view left in the meantime loads
            // nothing.
            if (m_shown)
                load();
        });
}

void ProfileDashboardState::load()
{
    // A failed answer keeps the rows listed before.
    m_recent.reload();
    loadProfile(true);
}

// fillForm decides whether formFilled follows the fetch. The signal goes out once the fetch ends,
// without looking at its outcome.
void ProfileDashboardState::loadProfile(bool fillForm)
{
    fireAndForget([](QPointer<ProfileDashboardState> self, bool fillForm) -> QCoro::Task<> {
        co_await self->m_profile.fetchFullProfile();
        if (self && fillForm)
            Q_EMIT self->formFilled();
    }(guardThis(this), fillForm), QStringLiteral("dashboard load"));
}

void ProfileDashboardState::retry()
{
    if (m_profile.isLoading())
        return;
    // The form is refilled just when there was no profile yet. With data present the user may
    // already have typed, and a retry must not overwrite that.
    loadProfile(!m_profile.hasProfileData());
}

QVariantMap ProfileDashboardState::data() const
{
    // Without a profile this is an empty map, so the getters built on it fall back to their
    // defaults instead of each testing for data.
    return m_profile.profileData().value_or(QVariantMap());
}

QString ProfileDashboardState::userText(const char *key) const
{
    const QVariant v = user().value(QLatin1String(key));
    // A missing key and a null from the service both end up as an empty text.
    return v.isNull() ? QString() : v.toString();
}

QString ProfileDashboardState::userLine(const char *key) const
{
    return cutText(userText(key), kLineTextMax);
}

bool ProfileDashboardState::loadingOnly() const
{
    // True for a first load; a refresh over data already present does not count.
    return m_profile.isLoading() && !m_profile.hasProfileData();
}

QString ProfileDashboardState::loadError() const
{
    // Data already present hides the error of a later refresh. Otherwise the profile's own error
    // comes before the dashboard's.
    if (m_profile.hasProfileData() || m_profile.isLoading())
        return {};
    return m_profile.profileError().isEmpty() ? m_profile.dashboardError() : m_profile.profileError();
}

bool ProfileDashboardState::subscriptionKnown() const
{
    // Tests the type and not just the key, so a null subscription counts as unknown.
    return data().value(QStringLiteral("subscription")).typeId() == QMetaType::QVariantMap;
}

QString ProfileDashboardState::subscriptionError() const
{
    // Needs profile data where loadError() needs its absence, so at most one of the two has a
    // text.
    if (!m_profile.hasProfileData() || m_profile.isLoading() || subscriptionKnown())
        return {};
    return m_profile.dashboardError();
}

bool ProfileDashboardState::saving() const
{
    // Follows the provider's loading flag, so it is also true while the profile is being loaded.
    return m_profile.isLoading();
}

QString ProfileDashboardState::announcement() const
{
    return data().value(QStringLiteral("announcement_text")).toString();
}

bool ProfileDashboardState::subscriptionActive() const
{
    return subscription().value(QStringLiteral("is_active")).toBool();
}

int ProfileDashboardState::percentRemaining() const
{
    const QVariant v = subscription().value(QStringLiteral("percent_remaining"));
    bool ok = false;
    // toInt also reads digits in a text, so "35" gives 35; a missing or unreadable value gives 0.
    const int percent = v.toInt(&ok);
    return ok ? percent : 0;
}

bool ProfileDashboardState::subscriptionWarns(const QVariantMap &subscription)
{
    if (subscription.value(QStringLiteral("is_active")).toBool() != true)
        return false;
    const QVariant v = subscription.value(QStringLiteral("percent_remaining"));
    const bool number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
        || v.typeId() == QMetaType::Double;
    // A value that is not of these number types counts as 0. An active subscription therefore
    // warns at 19 or with no percentage, but not at 20.
    return (number ? v.toLongLong() : 0) < 20;
}

QString ProfileDashboardState::planName() const
{
    // Each missing level yields an empty map or an invalid value, so a subscription without a plan
    // ends at the general label.
    const QVariant name = subscription().value(QStringLiteral("plan")).toMap().value(QStringLiteral("name"));
    return name.isNull() || !name.isValid() ? QStringLiteral("اشتراک ویژه") : cutText(name.toString(), kLineTextMax);
}

QString ProfileDashboardState::expiresAt() const
{
    return cutText(subscription().value(QStringLiteral("expires_at")).toString(), kLineTextMax);
}

bool ProfileDashboardState::emailVerified() const
{
    // toInt maps both 1 and true to 1, and a missing value to 0, which reads as not verified.
    return user().value(QStringLiteral("email_verified")).toInt() == 1;
}

bool ProfileDashboardState::phoneVerified() const
{
    return user().value(QStringLiteral("phone_verified")).toInt() == 1;
}

QString ProfileDashboardState::avatarUrl() const
{
    // Taken uncut, unlike the text lines, because a shortened address would no longer lead to the
    // picture.
    return userText("avatar_url");
}

QString ProfileDashboardState::shownName() const
{
    const QString name = userLine("display_name");
    return name.isEmpty() ? QStringLiteral("کاربر") : name;
}

QString ProfileDashboardState::usernameLine() const
{
    return userLine("username") + QLatin1Char('@');
}

bool ProfileDashboardState::usernameEditable() const
{
    // Missing rules read as false, so the name stays locked until the service allows a change.
    return data().value(QStringLiteral("username_rules")).toMap().value(QStringLiteral("can_change")).toBool();
}

QString ProfileDashboardState::usernameNote() const
{
    return usernameNoteOf(data().value(QStringLiteral("username_rules")).toMap());
}

QString ProfileDashboardState::usernameNoteOf(const QVariantMap &rules)
{
    // An empty note has two meanings: the name may be changed, or no time for the next change is
    // known.
    if (rules.value(QStringLiteral("can_change")).toBool())
        return {};
    const qint64 at = rules.value(QStringLiteral("next_change_at")).toLongLong();
    if (at < 1)
        return {};
    // Counted in seconds and turned into a day in the device's time zone. Month and day carry no
    // leading zero, so March shows as 3.
    const QDate day = QDateTime::fromSecsSinceEpoch(at).date();
    return QStringLiteral("تغییر نام کاربری تا تاریخ %1/%2/%3 مسدود است.").arg(day.year()).arg(day.month()).arg(day.day());
}

QString ProfileDashboardState::savedGender() const
{
    const QString gender = userText("gender");
    // An unset gender reads as "male", and fieldMap sends the gender it is given on each save.
    return gender.isEmpty() ? QStringLiteral("male") : gender;
}

QVariantMap ProfileDashboardState::fieldMap(const QVariantMap &user, const QString &displayName,
                                            const QString &username, const QString &gender, const QString &email,
                                            const QString &phone)
{
    // As the form was filled (cut as the fields show it), so an untouched field is not sent.
    const auto saved = [&user](const char *key) {
        const QVariant v = user.value(QLatin1String(key));
        return v.isNull() ? QString() : cutText(v.toString(), kLineTextMax);
    };
    QVariantMap fields{{QStringLiteral("display_name"), displayName.trimmed()},
                       {QStringLiteral("username"), username.trimmed()},
                       {QStringLiteral("gender"), gender}};
    // With "0912" saved, " 0912 " trims to the same text and is left out, while an emptied field
    // differs and is sent as an empty text. Email follows the same rule.
    if (email.trimmed() != saved("email"))
        fields.insert(QStringLiteral("email"), email.trimmed());
    if (phone.trimmed() != saved("phone_iran"))
        fields.insert(QStringLiteral("phone_iran"), phone.trimmed());
    return fields;
}

void ProfileDashboardState::save(const QString &displayName, const QString &username, const QString &gender,
                                 const QString &email, const QString &phone)
{
    // Built before the coroutine starts, so the comparison uses the profile as it stands at the
    // moment of saving.
    const QVariantMap fields = fieldMap(user(), displayName, username, gender, email, phone);
    fireAndForget([](QPointer<ProfileDashboardState> self, QVariantMap fields) -> QCoro::Task<> {
        const AccountAnswer<QString> answer = co_await self->m_profile.updateProfile(fields);
        if (!self)
            co_return;
        if (answer.isOk())
            ToastUtils::instance().showSuccess(answer.value());
        else
            ToastUtils::instance().showError(answer.errorText());
    }(guardThis(this), fields), QStringLiteral("profile save"));
}

bool ProfileDashboardState::mayVerify(Contact contact, const QString &fieldText) const
{
    const QString label = contact == Phone ? kPhoneLabel : kEmailLabel;
    const QString saved = contact == Phone ? savedPhone() : savedEmail();
    // The code goes to the saved contact: an edited one is verified once saved.
    if (fieldText.trimmed().isEmpty() || fieldText.trimmed() != saved) {
        ToastUtils::instance().showError(QStringLiteral("لطفاً ابتدا ") + label + QStringLiteral(" را وارد و ذخیره کنید."));
        return false;
    }
    return true;
}

void ProfileDashboardState::openSubscriptionTab()
{
    ShellProvider::instance().setTabIndex(2);
}

} // namespace lv
