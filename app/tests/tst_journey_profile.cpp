// The account journey through the real application driven by keys: Reza signs
// in past his device limit, edits and saves his profile, verifies the mobile
// number he just entered, ends his other session and approves another
// device's easy login; then he buys a plan with a coupon through the service's
// payment page, which a stand-in browser records and the journey pays, and
// finds the purchase in his history.
#include "account_endpoints.h"
#include "auth_endpoints.h"
#include "finance_endpoints.h"

#include "ui/journey.h"

#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace lv;
using namespace lv::test;
namespace sample = lv::testservice::sampleAuth;
namespace account = lv::testservice::sampleAccount;

#define JOURNEY_VERIFY(condition) QVERIFY2(condition, qPrintable(m_journey->error()))

class ProfileJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void signIn();
    void editAndSave();
    void verifyThePhone();
    void endAnotherSession();
    void approveAnEasyLogin();
    void buyAPlanWithACoupon();
    void purchaseHistoryListsIt();

private:
    Journey &j() { return *m_journey; }
    // Presses `key` until the focus line contains `part` (at most `presses` times).
    bool moveTo(const QString &part, const QString &key, int presses = 12);
    // A profile tab through the sidebar's entry.
    bool openTab(int tab);
    // What a user's browser does with a page: the page's text ("" when it failed).
    QByteArray browse(const QUrl &page);
    // The pages the stand-in browser was given.
    QStringList opened() const;
    // The body of the last request the service took for `pathEnd`.
    QJsonObject lastBody(const QString &method, const QString &pathEnd) const;

    std::unique_ptr<Journey> m_journey;
    QString m_orderCode; // of the purchase this journey makes
    QTemporaryDir m_browser;
    bool m_broken = false;
};

void ProfileJourney::initTestCase()
{
    // The browser is a stand-in that writes down each page it is given.
    QVERIFY(m_browser.isValid());
    QFile opener(m_browser.filePath("xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    JourneyOptions options;
    options.environment.insert(QStringLiteral("PATH"),
                               m_browser.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    m_journey = std::make_unique<Journey>(QStringLiteral("profile"));
    QVERIFY2(j().start(options), qPrintable(j().error()));
}

void ProfileJourney::init()
{
    if (m_broken)
        QSKIP("an earlier step of the journey failed");
}

void ProfileJourney::cleanup()
{
    if (QTest::currentTestFailed()) {
        m_broken = true;
        qInfo().noquote() << j().journeyLog().join('\n');
    }
}

void ProfileJourney::cleanupTestCase()
{
    if (m_journey) {
        const QStringList uncaught = j().uncaught();
        QVERIFY2(uncaught.isEmpty(), qPrintable(uncaught.join('\n')));
    }
    m_journey.reset();
}

QJsonObject ProfileJourney::lastBody(const QString &method, const QString &pathEnd) const
{
    QJsonObject body;
    for (const auto &request : m_journey->service().requests())
        if (request.method == method && request.path.endsWith(pathEnd))
            body = QJsonDocument::fromJson(request.body).object();
    return body;
}

bool ProfileJourney::moveTo(const QString &part, const QString &key, int presses)
{
    for (int i = 0; i < presses && !j().focus().contains(part); ++i) {
        const QString before = j().focus();
        if (!j().key(key))
            return false;
        // At an edge nothing moves; the next press tells.
        j().waitUntil([&] { return j().focus() != before; }, 1500, QStringLiteral("a focus move"));
    }
    return j().waitForFocus(part, 500);
}

bool ProfileJourney::openTab(int tab)
{
    const QString entry = QStringLiteral("name=navEntry%1 ").arg(tab);
    return (moveTo(entry, QStringLiteral("Tab"), 20) || moveTo(entry, QStringLiteral("shift+Tab"), 20))
        && j().key(QStringLiteral("Return")) && j().waitForPage(QStringLiteral("mode=profile tab=%1").arg(tab));
}

QStringList ProfileJourney::opened() const
{
    QFile file(m_browser.filePath("opened"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QByteArray ProfileJourney::browse(const QUrl &page)
{
    QNetworkAccessManager web;
    QNetworkRequest request(page);
    request.setSslConfiguration(trustingTestCa());
    std::unique_ptr<QNetworkReply> reply(web.get(request));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    done.wait(10000); // the service answers from this thread meanwhile
    return reply->readAll();
}

void ProfileJourney::signIn()
{
    JOURNEY_VERIFY(j().waitForScreen(QStringLiteral("CinematicAuthScreen"), 30000));
    JOURNEY_VERIFY(j().waitUntil([this] { return j().focusHeld(); }, 10000, "the focus"));
    // A key slides the form in; an arrow enters it, even while it slides.
    JOURNEY_VERIFY(j().key(QStringLiteral("a")));
    QTest::qWait(300);
    JOURNEY_VERIFY(j().key(QStringLiteral("Down")));
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=loginIdentifierInput")));
    JOURNEY_VERIFY(j().type(QStringLiteral("reza")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Tab")));
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=loginPasswordInput")));
    JOURNEY_VERIFY(j().type(sample::rezaPassword()));
    JOURNEY_VERIFY(j().step(QStringLiteral("sign-in")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=endSessionButton")));
    JOURNEY_VERIFY(j().step(QStringLiteral("device-limit")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForScreen(QStringLiteral("MainShell"), 20000));
    QCOMPARE(lastBody("POST", "/auth/login").value("replace_session_id").toInteger(), sample::rezaSessionIds[0]);
    JOURNEY_VERIFY(j().waitUntil([this] { return j().focusHeld(); }, 10000, "the focus in the shell"));
    JOURNEY_VERIFY(j().step(QStringLiteral("home")));
}

void ProfileJourney::editAndSave()
{
    // The account pill opens the profile's dashboard with the focus in its form.
    // Back from the page through the header to the sidebar's bottom (the home
    // rows may already hold many cards ahead).
    const QString pill = QStringLiteral("name=profilePill");
    JOURNEY_VERIFY(moveTo(pill, QStringLiteral("shift+Tab"), 25) || moveTo(pill, QStringLiteral("Tab"), 60));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForPage(QStringLiteral("mode=profile tab=0")));
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=displayNameFieldInput")));
    // The form fills in once the profile has come.
    JOURNEY_VERIFY(j().waitForRequest(QStringLiteral("GET"), QStringLiteral("/me")));
    JOURNEY_VERIFY(j().step(QStringLiteral("dashboard")));

    // A new display name and the mobile number he never gave, saved by Enter.
    JOURNEY_VERIFY(j().key(QStringLiteral("ctrl+a")));
    JOURNEY_VERIFY(j().type(QStringLiteral("Reza Karimian")));
    JOURNEY_VERIFY(moveTo(QStringLiteral("name=phoneFieldInput"), QStringLiteral("Tab")));
    JOURNEY_VERIFY(j().type(QStringLiteral("09121112233")));
    JOURNEY_VERIFY(j().step(QStringLiteral("dashboard-edited")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForToast(QStringLiteral("پروفایل شما به‌روزرسانی شد.")));
    const QJsonObject sent = lastBody("PATCH", "/me");
    QCOMPARE(sent.value("display_name").toString(), QStringLiteral("Reza Karimian"));
    QCOMPARE(sent.value("phone").toString(), QStringLiteral("09121112233"));
    QVERIFY(!sent.contains("email")); // unchanged
    JOURNEY_VERIFY(j().step(QStringLiteral("dashboard-saved")));
}

void ProfileJourney::verifyThePhone()
{
    JOURNEY_VERIFY(moveTo(QStringLiteral("name=phoneVerifyButton"), QStringLiteral("Tab")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    // The dialog opens on its send button.
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=verificationPrimary")));
    JOURNEY_VERIFY(j().step(QStringLiteral("verify-phone")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForToast(QStringLiteral("کد تایید به شماره موبایل شما پیامک شد.")));
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=verificationCodeInput")));
    JOURNEY_VERIFY(j().type(account::verifyCode()));
    JOURNEY_VERIFY(j().step(QStringLiteral("verify-phone-code")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForToast(QStringLiteral("شماره موبایل شما تایید شد.")));
    QCOMPARE(lastBody("POST", "/me/verify/phone").value("otp").toString(), account::verifyCode());
    JOURNEY_VERIFY(j().waitForRequest(QStringLiteral("GET"), QStringLiteral("/me"), 3));
    // The button that opened the dialog is gone with the verification: the
    // focus is on the number, not on the hidden button.
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=phoneFieldInput")));
    JOURNEY_VERIFY(j().step(QStringLiteral("phone-verified")));
}

void ProfileJourney::endAnotherSession()
{
    JOURNEY_VERIFY(openTab(1));
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=revokeAllButton")));
    JOURNEY_VERIFY(j().step(QStringLiteral("sessions")));
    // The other session's button, below the header.
    JOURNEY_VERIFY(moveTo(QStringLiteral("name=revokeButton"), QStringLiteral("Down"), 4));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForToast(QStringLiteral("نشست با موفقیت خاتمه یافت.")));
    QCOMPARE(j().requests(QStringLiteral("DELETE"), QStringLiteral("/me/sessions/%1").arg(sample::rezaSessionIds[1])), 1);
    JOURNEY_VERIFY(j().waitUntil([this] { return !j().focus().contains(QLatin1String("name=revokeButton")); }, 5000,
                                 QStringLiteral("the focus to leave the ended session's card")));
    // Only this device's card is left, which has no control: the tab's sidebar entry holds the focus.
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=navEntry1 ")));
    JOURNEY_VERIFY(j().step(QStringLiteral("session-ended")));
}

void ProfileJourney::approveAnEasyLogin()
{
    JOURNEY_VERIFY(openTab(4));
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=easyLoginCode")));
    JOURNEY_VERIFY(j().type(account::easyLoginCode().toLower()));
    JOURNEY_VERIFY(j().step(QStringLiteral("easy-login")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=confirmApprove")));
    JOURNEY_VERIFY(j().step(QStringLiteral("easy-login-confirm")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForToast(QStringLiteral("ورود دستگاه تایید شد.")));
    QCOMPARE(j().requests(QStringLiteral("POST"),
                          QStringLiteral("/auth/easy-login/requests/%1/approve").arg(account::easyLoginCode())),
             1);
    JOURNEY_VERIFY(j().step(QStringLiteral("easy-login-approved")));
}

void ProfileJourney::buyAPlanWithACoupon()
{
    JOURNEY_VERIFY(openTab(2));
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=planCard0")));
    JOURNEY_VERIFY(j().step(QStringLiteral("plans")));

    // The yearly plan, and a coupon for it typed into the purchase column's field.
    JOURNEY_VERIFY(moveTo(QStringLiteral("name=planCard2"), QStringLiteral("Down"), 3));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Left")));
    JOURNEY_VERIFY(moveTo(QStringLiteral("name=applyCouponButton"), QStringLiteral("Up"), 5));
    JOURNEY_VERIFY(moveTo(QStringLiteral("name=couponFieldInput"), QStringLiteral("Right"), 1)); // beside its button
    JOURNEY_VERIFY(j().type(QStringLiteral("welcome")));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForToast(QStringLiteral("کد تخفیف اعمال شد.")));
    const QJsonObject coupon = lastBody("POST", "/coupons/validate");
    QCOMPARE(coupon.value("plan_id").toInteger(), testservice::samplePlans::yearly);
    QCOMPARE(coupon.value("code").toString(), QStringLiteral("welcome"));
    JOURNEY_VERIFY(j().step(QStringLiteral("coupon-applied")));

    // Pay: the browser gets the service's page and the waiting dialog stands over the app.
    JOURNEY_VERIFY(moveTo(QStringLiteral("name=payButton"), QStringLiteral("Down"), 4));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitUntil([this] { return !opened().isEmpty(); }, 10000,
                                 QStringLiteral("the payment page in the browser")));
    // The browser shows the page at once (a page never opened would count as paid elsewhere).
    const QUrl page(opened().constFirst());
    const QString html = QString::fromUtf8(browse(page));
    const auto payLink = QRegularExpression(QStringLiteral("<a id=\"pay\" href=\"([^\"]+)\"")).match(html);
    QVERIFY2(payLink.hasMatch(), qPrintable(html));
    const QJsonObject bought = lastBody("POST", "/purchases");
    QCOMPARE(bought.value("plan_id").toInteger(), testservice::samplePlans::yearly);
    QCOMPARE(bought.value("coupon_code").toString(), QStringLiteral("WELCOME"));
    // The dialog opens on its check button: a reflex Enter asks again, never dismisses.
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("name=checkAgainButton")));
    JOURNEY_VERIFY(j().step(QStringLiteral("payment-waiting")));
    m_orderCode = page.path().section(QLatin1Char('/'), -1);
    const QString status = QStringLiteral("/purchases/%1").arg(m_orderCode.section(QLatin1Char('-'), -1).toInt() - 100000);
    // It asks again and again while nobody has paid.
    JOURNEY_VERIFY(j().waitForRequest(QStringLiteral("GET"), status, 2));

    QVERIFY(browse(page.resolved(QUrl(payLink.captured(1)))).contains("completed"));
    // The waiting dialog closes itself once the app sees the purchase paid; the result shows.
    JOURNEY_VERIFY(j().waitForFocus(QRegularExpression(QStringLiteral("name=resultMainButton .*text=\"شروع تماشا\"")), 15000));
    JOURNEY_VERIFY(j().step(QStringLiteral("payment-result")));

    // The tracking code's row copies the code.
    JOURNEY_VERIFY(moveTo(QStringLiteral("name=orderCodeRow"), QStringLiteral("Up"), 3));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForToast(QStringLiteral("کپی شد.")));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), m_orderCode);
    JOURNEY_VERIFY(moveTo(QStringLiteral("name=resultMainButton"), QStringLiteral("Down"), 3));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    // A completed purchase leaves the subscription tab.
    JOURNEY_VERIFY(j().waitUntil([this] { return !j().page().contains(QLatin1String("tab=2")); }, 10000,
                                 QStringLiteral("the page after the subscription tab")));
    JOURNEY_VERIFY(j().waitUntil([this] { return j().focusHeld(); }, 5000, QStringLiteral("the focus after the result")));
    JOURNEY_VERIFY(j().step(QStringLiteral("after-purchase")));
}

void ProfileJourney::purchaseHistoryListsIt()
{
    QVERIFY(!m_orderCode.isEmpty());
    // (The dashboard asked for the recent purchases too: the history's own load is the next one.)
    const int loads = j().requests(QStringLiteral("GET"), QStringLiteral("/me/purchases"));
    JOURNEY_VERIFY(openTab(3));
    // On the list, or already on its first row's control.
    JOURNEY_VERIFY(j().waitForFocus(QStringLiteral("historyList")));
    JOURNEY_VERIFY(j().waitForRequest(QStringLiteral("GET"), QStringLiteral("/me/purchases"), loads + 1));
    JOURNEY_VERIFY(j().step(QStringLiteral("history")));
    // The first row's copy button copies the new purchase's code: it is listed first.
    QGuiApplication::clipboard()->clear();
    JOURNEY_VERIFY(moveTo(QStringLiteral("name=copyCodeButton"), QStringLiteral("Tab"), 3));
    JOURNEY_VERIFY(j().key(QStringLiteral("Return")));
    JOURNEY_VERIFY(j().waitForToast(QStringLiteral("کد پیگیری کپی شد.")));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), m_orderCode);
    JOURNEY_VERIFY(j().step(QStringLiteral("history-code-copied")));
}

LV_JOURNEY_MAIN(ProfileJourney)

#include "tst_journey_profile.moc"
