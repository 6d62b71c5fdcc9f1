// The account screens' small rules: what a dashboard save sends, when the
// subscription box warns, the username-lock note, the sessions' platform icons
// the easy-login field's edits, and how a refresh changes the sessions and
// plans lists.
#include "features/profile/easy_login_state.h"
#include "features/profile/profile_dashboard_state.h"
#include "features/profile/profile_session_model.h"
#include "features/profile/subscription_provider.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QTest>

using namespace lv;

// Checks small decision functions and two list models as tables, with no window and no service.
// The rules are plain static calls: a row's input goes in, the answer is compared with the row's
// expected column. A slot ending in _data fills the table that the slot of the same name fetches,
// so column names and types have to agree between the two. The refresh test instead records the
// signals a model sends while updateRows() takes it from one list to another. Nothing is shared
// between tests, since models are built inside the test that uses them.
class ProfileRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveFieldMap_data();
    void saveFieldMap();
    void subscriptionWarning_data();
    void subscriptionWarning();
    void usernameNote_data();
    void usernameNote();
    void platformIcons_data();
    void platformIcons();
    void sessionRows();
    void refreshChangesOnlyTheRowsThatDiffer_data();
    void refreshChangesOnlyTheRowsThatDiffer();
    void codeFieldEdits_data();
    void codeFieldEdits();
};

void ProfileRulesTest::saveFieldMap_data()
{
    QTest::addColumn<QVariantMap>("user");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QStringList>("keys");

    const QVariantMap stored{{"email", "a@example.com"}, {"phone_iran", "09121234567"}};
    // Here the keys are present but hold null, which is what Qt makes of a JSON null. That has to
    // compare like an empty field, or an untouched form would send both contacts.
    const QVariantMap none{{"email", QVariant::fromValue(nullptr)}, {"phone_iran", QVariant::fromValue(nullptr)}};
    // QVariantMap::keys() returns keys in ascending order, so the expected lists have to be
    // alphabetical too.
    const QStringList always{"display_name", "gender", "username"};
    // The spaces around the address must not count as an edit: it is compared after trimming, so
    // no email key appears.
    QTest::newRow("contacts unchanged") << stored << " a@example.com " << "09121234567" << always;
    QTest::newRow("e-mail changed") << stored << "b@example.com" << "09121234567"
                                    << QStringList{"display_name", "email", "gender", "username"};
    // An emptied phone differs from the stored one, so its key is sent; leaving it out would keep
    // the old number.
    QTest::newRow("phone emptied") << stored << "a@example.com" << ""
                                   << QStringList{"display_name", "gender", "phone_iran", "username"};
    QTest::newRow("none stored, none typed") << none << "" << "  " << always;
    // With nothing known of the user, a typed address counts as changed while an empty phone still
    // counts as unchanged.
    QTest::newRow("no user map") << QVariantMap() << "x@example.com" << ""
                                 << QStringList{"display_name", "email", "gender", "username"};
}

void ProfileRulesTest::saveFieldMap()
{
    QFETCH(QVariantMap, user);
    QFETCH(QString, email);
    QFETCH(QString, phone);
    QFETCH(QStringList, keys);
    // Both names go in padded with a space on each side, so the comparisons below also prove the
    // trimming.
    const QVariantMap fields = ProfileDashboardState::fieldMap(user, " Sara ", " sara ", "female", email, phone);
    QCOMPARE(fields.keys(), keys);
    QCOMPARE(fields["display_name"].toString(), QString("Sara"));
    QCOMPARE(fields["username"].toString(), QString("sara"));
    if (fields.contains("email"))
        QCOMPARE(fields["email"].toString(), email.trimmed());
}

void ProfileRulesTest::subscriptionWarning_data()
{
    QTest::addColumn<QVariantMap>("subscription");
    QTest::addColumn<bool>("warns");
    // The limit is strict: 19 warns and 20 does not.
    QTest::newRow("19 %") << QVariantMap{{"is_active", true}, {"percent_remaining", 19}} << true;
    QTest::newRow("20 %") << QVariantMap{{"is_active", true}, {"percent_remaining", 20}} << false;
    QTest::newRow("inactive 5 %") << QVariantMap{{"is_active", false}, {"percent_remaining", 5}} << false;
    QTest::newRow("active 0 %") << QVariantMap{{"is_active", true}, {"percent_remaining", qint64(0)}} << true;
    // Text is not read as a number. Converted, "80" would lie well above the limit and give no
    // warning; an active subscription with no usable number warns.
    QTest::newRow("active, no number") << QVariantMap{{"is_active", true}, {"percent_remaining", "80"}} << true;
    QTest::newRow("no subscription") << QVariantMap() << false;
}

void ProfileRulesTest::subscriptionWarning()
{
    QFETCH(QVariantMap, subscription);
    QFETCH(bool, warns);
    QCOMPARE(ProfileDashboardState::subscriptionWarns(subscription), warns);
}

void ProfileRulesTest::usernameNote_data()
{
    QTest::addColumn<QVariantMap>("rules");
    QTest::addColumn<QString>("note");
    // Built in local time at noon, so these seconds read back in the machine's own zone fall on 5
    // March 2024. The note writes month and day without leading zeros: 2024/3/5.
    const qint64 at = QDateTime(QDate(2024, 3, 5), QTime(12, 0)).toSecsSinceEpoch();
    QTest::newRow("locked until a date") << QVariantMap{{"can_change", false}, {"next_change_at", at}}
                                         << "تغییر نام کاربری تا تاریخ 2024/3/5 مسدود است.";
    // Zero seconds means no date is known. Formatted as a time it would name a day around the
    // start of 1970.
    QTest::newRow("locked without a date") << QVariantMap{{"can_change", false}, {"next_change_at", 0}} << "";
    // Permission to change wins over the date, which may still be filled in.
    QTest::newRow("free") << QVariantMap{{"can_change", true}, {"next_change_at", at}} << "";
}

void ProfileRulesTest::usernameNote()
{
    QFETCH(QVariantMap, rules);
    QFETCH(QString, note);
    QCOMPARE(ProfileDashboardState::usernameNoteOf(rules), note);
}

void ProfileRulesTest::platformIcons_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("kind");
    // This name contains both "android" and "tv", so television has to be matched before Android.
    QTest::newRow("android_tv") << "android_tv" << int(SessionPlatform::Television);
    QTest::newRow("smart tv") << "LG tv" << int(SessionPlatform::Television);
    QTest::newRow("Android") << "AnDroid" << int(SessionPlatform::Android);
    QTest::newRow("iOS") << "iOS" << int(SessionPlatform::Apple);
    QTest::newRow("macOS") << "macos" << int(SessionPlatform::Apple);
    QTest::newRow("windows") << "Windows" << int(SessionPlatform::Windows);
    QTest::newRow("web") << "web" << int(SessionPlatform::Web);
    QTest::newRow("unknown") << "unknown" << int(SessionPlatform::Device);
}

void ProfileRulesTest::platformIcons()
{
    QFETCH(QString, platform);
    QFETCH(int, kind);
    QCOMPARE(int(SessionPlatform::of(platform)), kind);
}

void ProfileRulesTest::sessionRows()
{
    ProfileSessionModel model;
    // The tester watches the model's signals and indexes for as long as it lives, so it has to
    // exist before replace() is called.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QVariant null = QVariant::fromValue(nullptr);
    model.replace({{{"id", 1}, {"is_current", true}, {"is_online", true}, {"platform", null},
                    {"device_name", null}, {"ip", null}, {"last_seen_at", null}},
                   {{"id", 2}, {"is_current", false}, {"is_online", false}, {"platform", "Android"},
                    {"device_name", "گوشی"}, {"ip", "5.1.1.1"}, {"last_seen_at", "دیروز"}}});
    const QModelIndex first = model.index(0);
    // A null platform reads as the text "unknown", the same text that maps to the Device icon, so
    // the two roles agree.
    QCOMPARE(first.data(ProfileSessionModel::PlatformTextRole).toString(), QString("unknown"));
    QCOMPARE(first.data(ProfileSessionModel::PlatformKindRole).toInt(), int(SessionPlatform::Device));
    QCOMPARE(first.data(ProfileSessionModel::DeviceNameRole).toString(), QString());
    QCOMPARE(model.index(1).data(ProfileSessionModel::PlatformTextRole).toString(), QString("android"));
    // The predicate picks the rows to remove: the session with id 2 goes and the current one
    // stays.
    model.removeWhere([](const QVariantMap &m) { return !m["is_current"].toBool(); });
    QCOMPARE(model.count(), 1);
}

namespace {

// What a model announces when its rows go from `before` to `after`, one line
// per signal.
template<typename Model, typename Row>
QStringList refreshed(Model &model, const QList<Row> &before, const QList<Row> &after)
{
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The starting rows are loaded before anything is connected, so the log holds the refresh
    // alone.
    updateRows(model, before);
    QStringList log;
    // Declared after the log and therefore destroyed before it, so no connected lambda can write
    // to a dead list.
    QObject listening; // the connections end with it
    const auto range = [&log](const char *what) {
        return [&log, what](const QModelIndex &, int first, int last) {
            log << QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last);
        };
    };
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &listening, range("inserted"));
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &listening, range("removed"));
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &listening,
                     [&log](const QModelIndex &a, const QModelIndex &b) {
                         log << QStringLiteral("changed %1-%2").arg(a.row()).arg(b.row());
                     });
    // A reset is logged as well, so a model that fell back to one would fail the comparison.
    QObject::connect(&model, &QAbstractItemModel::modelReset, &listening, [&log] { log << QStringLiteral("reset"); });
    updateRows(model, after);
    return log;
}

// The row's content depends on the id alone, so two rows differ exactly when their ids do.
QList<QVariantMap> sessionsOf(const QList<int> &ids)
{
    QList<QVariantMap> rows;
    for (int id : ids)
        rows << QVariantMap{{"id", id}, {"is_current", id == 1}, {"device_name", QString("device %1").arg(id)}};
    return rows;
}

QList<Plan> plansOf(const QList<int> &ids)
{
    QList<Plan> plans;
    for (int id : ids)
        plans << Plan{.id = id, .title = QString("plan %1").arg(id), .priceToman = 1000 * id, .finalToman = 900 * id};
    return plans;
}

} // namespace

// A refresh keeps the rows (their delegates, the focus on one, the scroll
// position): rows change in place and the rest come or go at the end, never a
// reset.
void ProfileRulesTest::refreshChangesOnlyTheRowsThatDiffer_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("the same list") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3} << QStringList{};
    // Rows are compared by position, not by id. From 1, 2, 3 to 1, 3 row 0 is equal, row 1 turns
    // from 2 into 3, and row 2 is dropped at the end.
    QTest::newRow("one gone") << QList<int>{1, 2, 3} << QList<int>{1, 3} << QStringList{"changed 1-1", "removed 2-2"};
    QTest::newRow("one more") << QList<int>{1, 2} << QList<int>{1, 2, 3} << QStringList{"inserted 2-2"};
    QTest::newRow("one other") << QList<int>{1, 2, 3} << QList<int>{1, 4, 3} << QStringList{"changed 1-1"};
    QTest::newRow("first load") << QList<int>{} << QList<int>{1, 2} << QStringList{"inserted 0-1"};
}

void ProfileRulesTest::refreshChangesOnlyTheRowsThatDiffer()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(QStringList, log);

    ProfileSessionModel sessions;
    // Both models are held to the same log, although one has maps for rows and the other Plan
    // values.
    QCOMPARE(refreshed(sessions, sessionsOf(before), sessionsOf(after)), log);
    QCOMPARE(sessions.count(), after.size());

    SubscriptionPlansModel plans;
    QCOMPARE(refreshed(plans, plansOf(before), plansOf(after)), log);
    QCOMPARE(plans.count(), after.size());
    // last() must not be called on an empty list. The last row's id shows that the data moved
    // along with the signals.
    if (!after.isEmpty())
        QCOMPARE(plans.index(int(after.size()) - 1).data(SubscriptionPlansModel::PlanIdRole).toInt(), after.last());
}

void ProfileRulesTest::codeFieldEdits_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower case") << "abc234" << "ABC234";
    QTest::newRow("seventh character") << "ABC2345" << "ABC234";
    // The field does not look for a code inside a link: it upper-cases the text and keeps the
    // first six characters.
    QTest::newRow("pasted link") << "https://x.example/e?code=K7M2PQ" << "HTTPS:";
}

void ProfileRulesTest::codeFieldEdits()
{
    QFETCH(QString, edited);
    QFETCH(QString, shown);
    QCOMPARE(EasyLoginState::fieldText(edited), shown);
}

// No widget or window is made here, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(ProfileRulesTest)
#include "tst_profile_rules.moc"
