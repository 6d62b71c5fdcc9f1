/*
 * Tests the finance models and the repository that fetches them, at two levels. The reader tests
 * pass JSON straight to the models' fromJson, while the wire tests await repository calls against
 * a local test service and then inspect the requests it recorded. Results are mostly compared as
 * one line of text built by the describe overloads, so a reader's error and a parsed value can
 * share one expected column. Each wire test builds its own ServiceRig, so purchases made in one
 * don't show up in the counts of another. Tests that need an account call signIn before the first
 * request.
 */
#include "models/finance_models.h"
#include "repositories/finance_repository.h"
#include "support/describe.h"
#include "support/outcome.h"
#include "support/service_rig.h"

#include "catalogue_images.h"
#include "catalogue_sample.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::Reply;

namespace {


// Absent optional values come out of s() as a bare dash and present texts in quotes, so a missing
// description and an empty one look different in a comparison.
QString describe(const Plan &p)
{
    // One arg call with several strings fills the markers in a single pass, so a percent sign
    // inside a title can't be taken for a marker. In "%6d" the marker is %6 and the d is literal:
    // 90 gives "90d".
    return QStringLiteral("%1 \"%2\" desc=%3 %4->%5 %6d sale=%7 featured=%8 icon=%9")
        .arg(QString::number(p.id), p.title, s(p.description), QString::number(p.priceToman),
             QString::number(p.finalToman), QString::number(p.durationDays), s(p.isOnSale), s(p.isFeatured),
             s(p.iconUrl));
}

// Plans are reduced to their ids, enough to show which entries were kept and in what order: ids 1
// and 3 give items=[1,3]. Their fields are covered by the Plan overload.
QString describe(const PlansPage &p)
{
    QStringList plans;
    for (const Plan &plan : p.items)
        plans << QString::number(plan.id);
    return QStringLiteral("enabled=%1 available=%2 disabled=%3 announcement=%4 terms=%5 footer=%6 items=[%7]")
        .arg(s(p.purchaseEnabled), s(p.paymentAvailable), s(p.disabledMessage), s(p.announcement), s(p.termsUrl),
             s(p.footerText), plans.join(','));
}

// The expiry is printed in UTC so that the expected text doesn't depend on the machine's time
// zone. The conversion hides how the value was held, so a trailing L records that it was in local
// time and a question mark that it wasn't; a good value therefore ends in "ZL".
QString describe(const SubscriptionInfo &i)
{
    return QStringLiteral("active=%1 days=%2 plan=%3 expires=%4 jalali=%5 percent=%6")
        .arg(s(i.isActive), QString::number(i.remainingDays), s(i.planName),
             i.expiresAt ? i.expiresAt->toUTC().toString(Qt::ISODate) + (i.expiresAt->timeSpec() == Qt::LocalTime ? "L" : "?")
                         : QStringLiteral("-"),
             s(i.expiresJalali), s(i.percentRemaining));
}

// The twelve values go in through two arg calls: the first fills %1 to %9, and the second fills
// the lowest markers left, %10 to %12. A new field has to keep the numbering and the order of the
// values in step, and kPurchaseDefaults must change with it.
QString describe(const Purchase &p)
{
    return QStringLiteral("%1 \"%2\" %3 \"%4\" %5/%6/%7 plan=%8 failure=%9 bank=%10 number=%11 date=%12")
        .arg(QString::number(p.id), p.orderCode, textForm(p.status), p.statusLabel, QString::number(p.amountToman),
             QString::number(p.originalToman), QString::number(p.discountToman), s(p.planTitle), s(p.failureMessage))
        .arg(s(p.bankReference), s(p.paymentNumber), s(p.createdJalali));
}

// The nested purchase is printed in full by its own overload, so a start without a usable purchase
// shows kPurchaseDefaults between the parentheses.
QString describe(const PurchaseStart &p)
{
    return QStringLiteral("status=%1 url=%2 purchase=(%3)").arg(s(p.status), s(p.paymentUrl), describe(p.purchase));
}

// Prints the three amounts as the model holds them and computes nothing, so a final price that
// doesn't match its parts would stay visible.
QString describe(const CouponQuote &q)
{
    return QStringLiteral("\"%1\" %2-%3=%4").arg(q.code).arg(q.originalToman).arg(q.discountToman).arg(q.finalToman);
}

// What describe gives for a Purchase read from an empty object. Rows in both data tables rely on
// it wherever no purchase can be read, so it must match the Purchase format above character for
// character.
const char kPurchaseDefaults[] = "0 \"\" PurchaseStatus.pending \"\" 0/0/0 plan=- failure=- bank=- number=- date=-";

} // namespace

class FinanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once before the others, so sharedPki() has already been called when
    // the first test body starts.
    void initTestCase() { sharedPki(); }
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // the names of such a pair must be changed together.
    void readers_data();
    void readers();
    void finalStates();
    void plansAndSubscriptionOnTheWire();
    void purchaseHistoryOnTheWire();
    void purchaseIsIdempotent();
    void couponsOnTheWire();
    void onlyThePurchaseIsResentToAnotherBase();
    void answerShapes_data();
    void answerShapes();
};

// The rows pin down how tolerant each reader is: a missing field takes its default, a field of the
// wrong type is mostly an error that names model and field, and flags, statuses and some nested
// objects fall back quietly instead.
void FinanceTest::readers_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected"); // a description, or "error:" and the error text

    QTest::newRow("plan")
        << "Plan"
        << QByteArray(R"({"id":2,"title":"T","description":"D","price_toman":447000,"final_toman":399000,"duration_days":90,"is_on_sale":true,"is_featured":true,"icon_url":"i"})")
        << "2 \"T\" desc=\"D\" 447000->399000 90d sale=true featured=true icon=\"i\"";
    QTest::newRow("plan: defaults") << "Plan" << QByteArray("{}")
                                    << "0 \"\" desc=- 0->0 0d sale=false featured=false icon=-";
    // Only a JSON true switches these flags on; 1 and "true" leave them off without an error.
    // Fractions are cut toward zero, not rounded down: 99.5 gives 99 and -2.5 gives -2.
    QTest::newRow("plan: flags on only for true, fractions truncated")
        << "Plan" << QByteArray(R"({"price_toman":99.5,"final_toman":-2.5,"is_featured":1,"is_on_sale":"true"})")
        << "0 \"\" desc=- 99->-2 0d sale=false featured=false icon=-";
    // Numbers aren't converted from text, even when the text holds a valid one. A wrong type is an
    // error, although a missing price is simply 0.
    QTest::newRow("plan: price as a text") << "Plan" << QByteArray(R"({"price_toman":"99"})")
                                           << "error:Plan.price_toman: expected a number";
    QTest::newRow("plan: title as a number") << "Plan" << QByteArray(R"({"title":5})")
                                             << "error:Plan.title: expected a text";
    QTest::newRow("plans: defaults") << "PlansPage" << QByteArray("{}")
                                     << "enabled=true available=true disabled=- announcement=- terms=- footer=- items=[]";
    // These two flags start as true and only a JSON false turns them off, the reverse of the plan
    // flags, so the text "false" leaves purchasing enabled. In the list, 7 and null are dropped
    // and the plans around them keep their order.
    QTest::newRow("plans: off only for false")
        << "PlansPage"
        << QByteArray(R"({"purchase_enabled":"false","payment_available":false,"disabled_message":"M","announcement":{"text":"A"},"terms_url":"t","footer_text":"f","items":[{"id":1},7,null,{"id":3}]})")
        << "enabled=true available=false disabled=\"M\" announcement=\"A\" terms=\"t\" footer=\"f\" items=[1,3]";
    // An announcement that isn't an object counts as none, but once it is an object its text must
    // be a text, as the next row shows.
    QTest::newRow("plans: announcement not an object")
        << "PlansPage" << QByteArray(R"({"announcement":"A","purchase_enabled":false})")
        << "enabled=false available=true disabled=- announcement=- terms=- footer=- items=[]";
    QTest::newRow("plans: announcement text as a number")
        << "PlansPage" << QByteArray(R"({"announcement":{"text":1}})")
        << "error:PlansPage.announcement.text: expected a text";
    // The list is stricter than the announcement: a wrong type here fails the whole page instead
    // of reading as empty.
    QTest::newRow("plans: items an object") << "PlansPage" << QByteArray(R"({"items":{}})")
                                            << "error:PlansPage.items: expected a list";
    // Entries that aren't objects are skipped, but an object with a bad field fails the page. The
    // error names Plan because it comes from the plan's own reader.
    QTest::newRow("plans: a plan with a bad price")
        << "PlansPage" << QByteArray(R"({"items":[{"price_toman":"1"}]})") << "error:Plan.price_toman: expected a number";
    QTest::newRow("subscription: defaults") << "SubscriptionInfo" << QByteArray("{}")
                                            << "active=false days=0 plan=- expires=- jalali=- percent=-";
    // With both names given, plan_name wins over the title in the plan object: P, not Q. Days and
    // percent are cut to whole numbers, 23.9 to 23 and 12.7 to 12.
    QTest::newRow("subscription")
        << "SubscriptionInfo"
        << QByteArray(R"({"is_active":true,"remaining_days":23.9,"plan_name":"P","plan":{"title":"Q"},"expires_at":"2024-08-10T20:30:00Z","expires_jalali":"J","percent_remaining":12.7})")
        << "active=true days=23 plan=\"P\" expires=2024-08-10T20:30:00ZL jalali=\"J\" percent=12";
    // A date without a time means midnight in the machine's zone, so the expected text is computed
    // rather than fixed. In a zone three and a half hours ahead of UTC it would be
    // 2024-08-09T20:30:00Z.
    QTest::newRow("subscription: plan name from the plan")
        << "SubscriptionInfo" << QByteArray(R"({"plan":{"title":"Q"},"expires_at":"2024-08-10"})")
        << "active=false days=0 plan=\"Q\" expires=" + QDate(2024, 8, 10).startOfDay().toUTC().toString(Qt::ISODate)
               + "L jalali=- percent=-";
    // A text that isn't a date gives no expiry and no error, so the rest of the subscription stays
    // usable.
    QTest::newRow("subscription: an unreadable date is none")
        << "SubscriptionInfo" << QByteArray(R"({"is_active":1,"expires_at":"tomorrow"})")
        << "active=false days=0 plan=- expires=- jalali=- percent=-";
    QTest::newRow("subscription: percent as a text") << "SubscriptionInfo" << QByteArray(R"({"percent_remaining":"5"})")
                                                     << "error:SubscriptionInfo.percent_remaining: expected a number";
    QTest::newRow("purchase")
        << "Purchase"
        << QByteArray(R"({"id":7,"order_code":"LV-7","status":"refunded","status_label":"L","amount_toman":100,"original_toman":150,"discount_toman":50,"plan":{"title":"P"},"failure_message":"F","bank_reference":"B","payment_number":"N","created_jalali":"D"})")
        << "7 \"LV-7\" PurchaseStatus.refunded \"L\" 100/150/50 plan=\"P\" failure=\"F\" bank=\"B\" number=\"N\" "
           "date=\"D\"";
    QTest::newRow("purchase: defaults") << "Purchase" << QByteArray("{}") << kPurchaseDefaults;
    // Status words must match exactly, including case. Anything unknown reads as pending, which
    // finalStates shows is not final, so an unrecognised status doesn't count as a finished
    // payment.
    QTest::newRow("purchase: capital status") << "Purchase" << QByteArray(R"({"status":"COMPLETED"})")
                                              << kPurchaseDefaults;
    QTest::newRow("purchase: other word") << "Purchase" << QByteArray(R"({"status":"paid"})") << kPurchaseDefaults;
    // A status of the wrong type also falls back to pending, unlike the order code two rows below,
    // where a number is an error.
    QTest::newRow("purchase: numeric status") << "Purchase" << QByteArray(R"({"status":2})") << kPurchaseDefaults;
    QTest::newRow("purchase: plan not an object") << "Purchase" << QByteArray(R"({"plan":"P"})") << kPurchaseDefaults;
    QTest::newRow("purchase: order code as a number") << "Purchase" << QByteArray(R"({"order_code":7})")
                                                      << "error:Purchase.order_code: expected a text";
    QTest::newRow("start")
        << "PurchaseStart" << QByteArray(R"({"status":"redirect","payment_url":"https://pay","purchase":{"id":9,"status":"pending"}})")
        << "status=\"redirect\" url=\"https://pay\" purchase=(9 \"\" PurchaseStatus.pending \"\" 0/0/0 plan=- "
           "failure=- bank=- number=- date=-)";
    // An array in place of the purchase gives a default purchase, not an error, so callers get a
    // Purchase with id 0 here.
    QTest::newRow("start: purchase not an object")
        << "PurchaseStart" << QByteArray(R"({"purchase":[1]})")
        << QStringLiteral("status=- url=- purchase=(%1)").arg(QLatin1String(kPurchaseDefaults));
    QTest::newRow("start: url as a number") << "PurchaseStart" << QByteArray(R"({"payment_url":1})")
                                            << "error:PurchaseStart.payment_url: expected a text";
    QTest::newRow("coupon") << "CouponQuote"
                            << QByteArray(R"({"code":"WELCOME","original_toman":100,"discount_toman":20,"final_toman":80})")
                            << "\"WELCOME\" 100-20=80";
    QTest::newRow("coupon: defaults") << "CouponQuote" << QByteArray("{}") << "\"\" 0-0=0";
    QTest::newRow("coupon: discount as a text") << "CouponQuote" << QByteArray(R"({"discount_toman":"20"})")
                                                << "error:CouponQuote.discount_toman: expected a number";
}

// Picks the reader by the model column and turns either the parsed value or the ParseError into
// text, so one comparison covers both results. A name not matched above the last branch is read as
// a CouponQuote, so a new model needs its own branch before it.
void FinanceTest::readers()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    // The leading :: is needed because the fetched column is a local variable also called json,
    // which hides the helper function.
    const QJsonObject object = ::json(json).toObject();
    QString actual;
    try {
        if (model == "Plan")
            actual = describe(Plan::fromJson(object));
        else if (model == "PlansPage")
            actual = describe(PlansPage::fromJson(object));
        else if (model == "SubscriptionInfo")
            actual = describe(SubscriptionInfo::fromJson(object));
        else if (model == "Purchase")
            actual = describe(Purchase::fromJson(object));
        else if (model == "PurchaseStart")
            actual = describe(PurchaseStart::fromJson(object));
        else
            actual = describe(CouponQuote::fromJson(object));
    } catch (const ParseError &e) {
        // The prefix keeps an error from being mistaken for a description and matches the form
        // used in the expected column.
        actual = "error:" + e.message();
    }
    QCOMPARE(actual, expected);
}

// Pending is the one status of these four that can still change; the other three count as final.
void FinanceTest::finalStates()
{
    QCOMPARE(isFinal(PurchaseStatus::pending), false);
    for (const auto status : {PurchaseStatus::completed, PurchaseStatus::failed, PurchaseStatus::refunded})
        QVERIFY(isFinal(status));
    QCOMPARE(textForm(PurchaseStatus::refunded), QStringLiteral("PurchaseStatus.refunded"));
}

void FinanceTest::plansAndSubscriptionOnTheWire()
{
    ServiceRig rig({BaseMode::Normal});
    // Signing in comes before the calls so that the requests carry the bearer token checked below.
    rig.signIn();
    FinanceRepository repository(*rig.api);

    const auto plans = await(repository.plans());
    QVERIFY2(plans.isSuccess(), qPrintable(outcomeOf(plans)));
    // seen() lists the recorded requests for a path, and last() picks the one the call above just
    // caused.
    const auto seen = rig.seen("/plans").last();
    QCOMPARE(seen.method, QByteArray("GET"));
    QCOMPARE(seen.rawQuery, QByteArray());
    QVERIFY(seen.header("Authorization").startsWith("Bearer "));
    // The second plan is compared whole, including the icon address, which is built from the media
    // base because that isn't a fixed text here.
    QCOMPARE(describe(plans.success()->data.items[1]),
             QStringLiteral("2 \"اشتراک سه‌ماهه\" desc=\"سه ماه تماشا با تخفیف\" 447000->399000 90d sale=true "
                            "featured=true icon=\"")
                 + testservice::catalogue::mediaBase() + QStringLiteral("/plans/2.jpg\""));
    // Every plan's icon is a picture the catalogue's media host serves.
    for (const Plan &plan : plans.success()->data.items) {
        // The slash belongs to the prefix, so cutting off base leaves a relative path such as
        // plans/2.jpg for the image lookup. The check before the lookup ends the test if the icon
        // is missing, so the pointer-style access after it is valid.
        const QString base = testservice::catalogue::mediaBase() + QLatin1Char('/');
        QVERIFY2(plan.iconUrl && plan.iconUrl->startsWith(base), qPrintable(s(plan.iconUrl)));
        const auto image = testservice::CatalogueImages::imageAt(plan.iconUrl->mid(base.size()));
        QVERIFY2(image && !image->isEmpty(), qPrintable(*plan.iconUrl));
    }
    // Only the first three space-separated parts are compared: enabled, available and disabled.
    // The remaining page texts are left open.
    QCOMPARE(describe(plans.success()->data).section(' ', 0, 2),
             QStringLiteral("enabled=true available=true disabled=-"));

    const auto subscription = await(repository.subscription());
    QVERIFY2(subscription.isSuccess(), qPrintable(outcomeOf(subscription)));
    QCOMPARE(rig.seen("/me/subscription").last().rawQuery, QByteArray());
    const SubscriptionInfo &info = subscription.success()->data;
    QVERIFY(info.isActive);
    // Whole days left can come out as either of two values, so both are accepted, and the
    // percentage below is worked out from the value actually received.
    QVERIFY(info.remainingDays >= 22 && info.remainingDays <= 23);
    QCOMPARE(info.planName, QStringLiteral("اشتراک سه‌ماهه")); // from the "plan" object
    QVERIFY(info.expiresAt && info.expiresAt->timeSpec() == Qt::LocalTime);
    // Integer division over the 90 days of the three-month plan: 23 days give 2300 / 90 = 25, and
    // 22 days give 24.
    QCOMPARE(info.percentRemaining, qint64(info.remainingDays * 100 / 90));
}

void FinanceTest::purchaseHistoryOnTheWire()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    FinanceRepository repository(*rig.api);

    const auto page = await(repository.purchases());
    QVERIFY2(page.isSuccess(), qPrintable(outcomeOf(page)));
    // Called without arguments, purchases() asks for page 1 with 20 entries, and both numbers are
    // sent explicitly.
    QCOMPARE(rig.seen("/me/purchases").last().rawQuery, QByteArray("page=1&per_page=20"));
    QVERIFY(rig.seen("/me/purchases").last().header("Authorization").startsWith("Bearer "));
    QVERIFY(!page.success()->data.hasMore);
    QStringList states;
    for (const Purchase &p : page.success()->data.items)
        states << textForm(p.status);
    // Checks the order as well as the statuses. It also proves there are four entries, which makes
    // the access to items[2] below valid, since a failed comparison ends the test.
    QCOMPARE(states, (QStringList{"PurchaseStatus.pending", "PurchaseStatus.completed", "PurchaseStatus.failed",
                                  "PurchaseStatus.refunded"}));
    const Purchase &failed = page.success()->data.items[2];
    QCOMPARE(failed.failureMessage, QStringLiteral("پرداخت توسط بانک رد شد."));
    QCOMPARE(failed.statusLabel, QStringLiteral("ناموفق"));

    // A page past the end is a success with an empty list, not an error.
    const auto second = await(repository.purchases(2));
    QVERIFY2(second.isSuccess(), qPrintable(outcomeOf(second)));
    QCOMPARE(rig.seen("/me/purchases").last().rawQuery, QByteArray("page=2&per_page=20"));
    QVERIFY(second.success()->data.items.isEmpty());
}

void FinanceTest::purchaseIsIdempotent()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    FinanceRepository repository(*rig.api);
    // A fixed key lets the request body be compared as a whole, and lets the second purchase call
    // repeat it.
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");

    const auto started = await(repository.purchase(2, std::nullopt, key));
    QVERIFY2(started.isSuccess(), qPrintable(outcomeOf(started)));
    const auto seen = rig.seen("/purchases").last();
    QCOMPARE(seen.method, QByteArray("POST"));
    // The comparison is byte for byte, so field order matters too. Without a coupon there is no
    // coupon_code field at all, rather than a null one; couponsOnTheWire shows the body with it.
    QCOMPARE(seen.body, QStringLiteral("{\"plan_id\":2,\"idempotency_key\":\"%1\",\"app_return\":\"\"}").arg(key).toUtf8());
    const PurchaseStart &start = started.success()->data;
    QCOMPARE(start.purchase.status, PurchaseStatus::pending);
    // The amount is the plan's reduced price, 399000, not the 447000 it had before the sale.
    QCOMPARE(start.purchase.amountToman, 399000);
    // The service's own payment page, on the host the client reached.
    QVERIFY(start.paymentUrl && start.paymentUrl->startsWith(QStringLiteral("https://127.0.0.1:")));
    // The page address ends in the order code, which ties the link to this purchase and not just
    // to the plan.
    QVERIFY(start.paymentUrl->endsWith(QStringLiteral("/pay/") + start.purchase.orderCode));

    // The same key again: the same purchase, nothing bought twice.
    const auto again = await(repository.purchase(2, std::nullopt, key));
    QVERIFY2(again.isSuccess(), qPrintable(outcomeOf(again)));
    QCOMPARE(again.success()->data.purchase.id, start.purchase.id);
    // A fresh rig starts with the four purchases seen in purchaseHistoryOnTheWire, so one new
    // purchase makes five. If the repeated key had created another, there would be six.
    QCOMPARE(await(repository.purchases()).success()->data.items.size(), 5);

    // Pending until the payment went through, then final.
    const auto pending = await(repository.purchaseStatus(start.purchase.id));
    QVERIFY2(pending.isSuccess(), qPrintable(outcomeOf(pending)));
    QCOMPARE(rig.seen(QStringLiteral("/purchases/%1").arg(start.purchase.id)).last().method, QByteArray("GET"));
    QCOMPARE(pending.success()->data.status, PurchaseStatus::pending);
    // Two reads of the same purchase are meant to differ, pending first and completed second, so
    // their order matters.
    const auto done = await(repository.purchaseStatus(start.purchase.id));
    QCOMPARE(done.success()->data.status, PurchaseStatus::completed);
    QVERIFY(done.success()->data.bankReference);
    QCOMPARE(await(repository.subscription()).success()->data.planName, QStringLiteral("اشتراک سه‌ماهه"));

    // Refusals by the service come back as a result, and outcomeOf prints them as "server:" plus
    // the service's error code.
    QCOMPARE(outcomeOf(await(repository.purchaseStatus(999999))), QStringLiteral("server:finance_purchase_not_found"));
    // The five-character key is refused by the service, not by the repository, which passes on
    // whatever key it is given.
    QCOMPARE(outcomeOf(await(repository.purchase(2, std::nullopt, "short"))),
             QStringLiteral("server:lv_api_invalid_params"));
}

void FinanceTest::couponsOnTheWire()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    FinanceRepository repository(*rig.api);

    const auto quote = await(repository.validateCoupon(3, "YEARLY"));
    QVERIFY2(quote.isSuccess(), qPrintable(outcomeOf(quote)));
    QCOMPARE(rig.seen("/coupons/validate").last().body, QByteArray(R"({"plan_id":3,"code":"YEARLY"})"));
    // The quote starts from 1290000 and takes off 300000, leaving 990000.
    QCOMPARE(describe(quote.success()->data), QStringLiteral("\"YEARLY\" 1290000-300000=990000"));
    // The code exists but isn't valid for plan 1, which is a different error from the unknown code
    // tried next.
    QCOMPARE(outcomeOf(await(repository.validateCoupon(1, "YEARLY"))),
             QStringLiteral("server:finance_coupon_not_applicable"));
    // The code goes as given: trimming is the caller's.
    QCOMPARE(outcomeOf(await(repository.validateCoupon(1, " WELCOME"))),
             QStringLiteral("server:finance_coupon_invalid"));
    QCOMPARE(rig.seen("/coupons/validate").last().body, QByteArray(R"({"plan_id":1,"code":" WELCOME"})"));

    const QString key = QStringLiteral("fedcba9876543210fedcba9876543210");
    const auto started = await(repository.purchase(3, QStringLiteral("YEARLY"), key));
    QVERIFY2(started.isSuccess(), qPrintable(outcomeOf(started)));
    QCOMPARE(rig.seen("/purchases").last().body,
             QStringLiteral("{\"plan_id\":3,\"coupon_code\":\"YEARLY\",\"idempotency_key\":\"%1\",\"app_return\":\"\"}")
                 .arg(key)
                 .toUtf8());
    QCOMPARE(started.success()->data.purchase.amountToman, 990000);
    // The purchase's discount is larger than the coupon's. Measured from 1788000 it is 798000: the
    // coupon's 300000 plus the 498000 between 1788000 and the 1290000 the quote started from.
    QCOMPARE(started.success()->data.purchase.discountToman, 1788000 - 990000);
}

// A purchase start may already have reached the service when a base fails; its
// key makes resending it safe. A coupon check carries none and is not resent.
void FinanceTest::onlyThePurchaseIsResentToAnotherBase()
{
    // The first base stalls and the second answers normally, so a call succeeds only if it is sent
    // again to the second.
    ServiceRig rig({BaseMode::Stall, BaseMode::Normal});
    // Short timeouts let the stalled base fail quickly instead of holding up the test.
    rig.api->setTimeouts({600, 600, 600});
    rig.signIn();
    FinanceRepository repository(*rig.api);

    const auto coupon = await(repository.validateCoupon(3, "YEARLY"));
    QCOMPARE(outcomeOf(coupon), QStringLiteral("connection:timeout"));
    // Zero requests at the second base proves the coupon check wasn't resent. This has to be
    // checked before the purchase below, which does reach that base.
    QCOMPARE(rig.service.baseStats(1).requests, 0);

    const auto started = await(repository.purchase(1, std::nullopt, QStringLiteral("00112233445566778899aabbccddeeff")));
    QVERIFY2(started.isSuccess(), qPrintable(outcomeOf(started)));
    // One request per base. The equal bodies show that the resend carries the same key, which is
    // what lets the service recognise it as the same purchase.
    QCOMPARE(rig.seen("/purchases").size(), 2);
    QCOMPARE(rig.seen("/purchases")[0].body, rig.seen("/purchases")[1].body);
}

// These rows cover the step before the readers: what the repository does when the answer's data
// has an unexpected shape. For single objects, null, a list, a text or no data read like an empty
// object; the purchase list is stricter.
void FinanceTest::answerShapes_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("data"); // empty: no "data" at all
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("plans: null") << "plans" << QByteArray("null") << false
                                 << "enabled=true available=true disabled=- announcement=- terms=- footer=- items=[]";
    QTest::newRow("plans: a list") << "plans" << QByteArray("[1]") << false
                                   << "enabled=true available=true disabled=- announcement=- terms=- footer=- items=[]";
    QTest::newRow("subscription: a text") << "subscription" << QByteArray("\"x\"") << false
                                          << "active=false days=0 plan=- expires=- jalali=- percent=-";
    QTest::newRow("start: null") << "purchase" << QByteArray("null") << false
                                 << QStringLiteral("status=- url=- purchase=(%1)").arg(QLatin1String(kPurchaseDefaults));
    QTest::newRow("status: absent") << "status" << QByteArray() << false << kPurchaseDefaults;
    QTest::newRow("coupon: null") << "coupon" << QByteArray("null") << false << "\"\" 0-0=0";
    // Entries that aren't objects are dropped, so 1 and 3 remain.
    QTest::newRow("purchases: objects among numbers")
        << "purchases" << QByteArray(R"([{"id":1},2,{"id":3},null])") << false << "[1,3] more=false";
    // Whether more pages exist comes from the answer's pagination object, not from the number of
    // entries, so even an empty page can say there is more.
    QTest::newRow("purchases: empty page saying more") << "purchases" << QByteArray("[]") << true << "[] more=true";
    QTest::newRow("purchases: null") << "purchases" << QByteArray("null") << false << "[] more=false";
    // Null reads as an empty list, but an object in its place is a parse error.
    QTest::newRow("purchases: an object") << "purchases" << QByteArray("{}") << false
                                          << "invalid:parse: purchases: expected a list";
    // One unreadable purchase fails the whole page. The ParseError doesn't escape from the
    // repository; it arrives as an ordinary failed result with the "invalid:parse:" prefix.
    QTest::newRow("purchases: a bad entry") << "purchases" << QByteArray(R"([{"amount_toman":"1"}])") << false
                                            << "invalid:parse: Purchase.amount_toman: expected a number";
}

void FinanceTest::answerShapes()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, data);
    QFETCH(bool, hasMore);
    QFETCH(QString, outcome);

    ServiceRig rig({BaseMode::Normal});
    // Undefined stands for a missing data field and is distinct from JSON null, which has rows of
    // its own.
    const QJsonValue value = data.isEmpty() ? QJsonValue(QJsonValue::Undefined) : json(data);
    // Values are captured by copy, so the handler doesn't depend on these locals. It ignores the
    // request, which is why the key "k" and the coupon "c" pass here although the normal service
    // refuses a short key.
    const auto answer = [value, hasMore](const testservice::Call &) {
        return Reply::ok(value, hasMore ? QJsonObject{{"pagination", QJsonObject{{"has_more", true}}}} : QJsonObject{});
    };
    // The same answer is set for the six routes the repository calls use, so the call column alone
    // decides which reader meets it. No sign-in is done in this test.
    for (const auto &[method, path] : {std::pair{"GET", "/plans"}, {"GET", "/me/subscription"}, {"POST", "/purchases"},
                                       {"GET", "/purchases/{id}"}, {"POST", "/coupons/validate"},
                                       {"GET", "/me/purchases"}})
        rig.service.route(method, path, answer);

    FinanceRepository repository(*rig.api);
    // Gives the description on success and the error text otherwise, so one outcome column serves
    // both. The describe parameter hides the overloaded function of that name inside the lambda.
    const auto text = [](const auto &result, auto describe) {
        return result.isSuccess() ? describe(result.success()->data) : outcomeOf(result);
    };
    // An overloaded function can't be passed where the parameter type is deduced, so this lambda
    // wraps it and lets the overload be chosen by the model's type.
    const auto plain = [](const auto &model) { return describe(model); };
    QString actual;
    if (call == "plans")
        actual = text(await(repository.plans()), plain);
    else if (call == "subscription")
        actual = text(await(repository.subscription()), plain);
    else if (call == "purchase")
        actual = text(await(repository.purchase(1, std::nullopt, "k")), plain);
    else if (call == "status")
        actual = text(await(repository.purchaseStatus(1)), plain);
    else if (call == "coupon")
        actual = text(await(repository.validateCoupon(1, "c")), plain);
    else
        actual = text(await(repository.purchases()), [](const Paged<Purchase> &page) {
            // A page of purchases has no describe overload here, so its ids and the more flag are
            // put together on the spot.
            QStringList ids;
            for (const Purchase &p : page.items)
                ids << QString::number(p.id);
            return QStringLiteral("[%1] more=%2").arg(ids.join(','), s(page.hasMore));
        });
    QCOMPARE(actual, outcome);
}

// Runs the tests with a core application and no GUI. The .moc include after it is needed because a
// class with Q_OBJECT is declared in this source file rather than in a header.
QTEST_GUILESS_MAIN(FinanceTest)
#include "tst_core_finance.moc"
