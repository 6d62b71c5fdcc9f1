/*
 * Drives AuthSession and TokenPair over an in-memory store and a hand-set clock, so that no result
 * depends on a disk or on the real time. The session tests build a fresh SessionFixture, fill or
 * break its store, run the session's coroutines to their end with QCoro::waitFor, and then compare
 * the stored text, the tokens in memory and the list of published states. A state carries a
 * generation that goes up by one with a published change, so an expected signedOut(2) also tells
 * how many changes came before it. The last three tests leave the session out and check TokenPair
 * alone: the refresh margin, the date round trip and strict parsing.
 */
#include "auth/auth_session.h"
#include "support/memory_store.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace lv;

namespace {

// Far enough ahead that a session reading the device clock instead of the one it
// was given would judge every expiry below the other way round.
constexpr qint64 nowMs = 4'102'444'800'000; // 2100-01-01T00:00:00Z
// Expiries are written as offsets from nowMs: nowMs + hourMs is 2100-01-01T01:00:00Z, and nowMs -
// hourMs expired an hour ago.
constexpr qint64 hourMs = 3'600'000;

// Tells a test to leave the key out of the store. Empty text could not do this, since it would be
// stored as a value like another. It is compared as text, so no row may use it as real content.
const QString kAbsent = QStringLiteral("<absent>");

// The date is made in UTC on purpose. A local one would be written without the Z, as the "no zone"
// row of timeRoundTrip shows, and the stored text would then mean a different moment on each
// machine.
QDateTime utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// The refresh token is derived from the access token: pair("a", ...) holds "a" and "a-refresh".
// Two pairs with different names therefore differ in both tokens, and a mix of the two cannot pass
// for either.
TokenPair pair(QString access, qint64 expiresAtMs, qint64 refreshExpiresAtMs)
{
    return {access, access + QStringLiteral("-refresh"), utc(expiresAtMs), utc(refreshExpiresAtMs)};
}

// Gives the text that the session writes under tokensKey. It serves both to fill the store and as
// the expected value; the exact form of that text is pinned by the literal in
// startStoresThenPublishes.
QString stored(const TokenPair &tokens)
{
    return QString::fromUtf8(tokens.toJson().toJson());
}

// Members are initialised in the order they stand here, and session is built from store and clock,
// so both must stay above it. The listener set up in the constructor captures this, so a fixture
// must not be copied or moved.
struct SessionFixture
{
    test::MemoryStore store;
    ManualClock clock{nowMs};
    AuthSession session{store, clock};
    // States in the order they were emitted. Comparing the whole list, or its size, also shows
    // that nothing further was published.
    QList<SessionState> published;

    SessionFixture()
    {
        QObject::connect(&session, &AuthSession::changed,
                         [this](const SessionState &state) { published.append(state); });
    }

    // A sign-in that succeeds adds one state to published and moves the generation on by one. A
    // failing QVERIFY returns from this helper alone: the test is marked as failed, but the caller
    // runs on.
    void signIn(const TokenPair &tokens, qint64 userId = 7)
    {
        QVERIFY(QCoro::waitFor(session.start(tokens, userId)).ok);
    }
};

} // namespace

// Qt Test finds the cases through the private slots and runs a slot once per row of the slot with
// the same name plus _data. Rename the two together, or the QFETCH calls find no row to read.
class TestCoreSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "untouched" is for a missing key or a user id that is not decimal: restore gives up and
    // deletes nothing. "cleared" is for a token text that cannot be read, or whose refresh token
    // has expired: both keys are deleted.
    void restore_data()
    {
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("outcome"); // signedIn, untouched or cleared

        const QString valid = stored(pair("a", nowMs + hourMs, nowMs + 24 * hourMs));
        // The access token ended an hour ago, but the refresh token has 24 hours left, so the pair
        // can still be renewed and counts as signed in.
        const QString accessExpired = stored(pair("a", nowMs - hourMs, nowMs + 24 * hourMs));
        QTest::newRow("valid pair") << valid << "7" << "signedIn";
        QTest::newRow("valid pair, access token expired") << accessExpired << "7" << "signedIn";
        QTest::newRow("no tokens") << kAbsent << "7" << "untouched";
        QTest::newRow("no user id") << valid << kAbsent << "untouched";
        QTest::newRow("user id not decimal") << valid << "seven" << "untouched";
        QTest::newRow("user id hex") << valid << "0x7" << "untouched";
        QTest::newRow("not JSON") << "{\"access_token\":" << "7" << "cleared";
        QTest::newRow("JSON array") << "[]" << "7" << "cleared";
        // The raw literals hold what pair() cannot produce. Here refresh_token is missing and the
        // other three fields are well formed, so that one gap is enough to refuse the pair.
        QTest::newRow("key missing")
            << R"({"access_token":"a","expires_at":"2100-01-01T01:00:00Z","refresh_expires_at":"2100-01-02T00:00:00Z"})"
            << "7" << "cleared";
        QTest::newRow("bad date")
            << R"({"access_token":"a","refresh_token":"r","expires_at":"soon","refresh_expires_at":"2100-01-02T00:00:00Z"})"
            << "7" << "cleared";
        QTest::newRow("refresh token expired")
            << stored(pair("a", nowMs - 2 * hourMs, nowMs - hourMs)) << "7" << "cleared";
        // This row and the next pin the boundary: a refresh token is usable while now is before
        // its expiry. At nowMs it is already expired, at nowMs + 1 it still counts.
        QTest::newRow("refresh token expires right now")
            << stored(pair("a", nowMs - hourMs, nowMs)) << "7" << "cleared";
        QTest::newRow("refresh token expires in 1 ms")
            << stored(pair("a", nowMs - hourMs, nowMs + 1)) << "7" << "signedIn";
    }

    void restore()
    {
        QFETCH(QString, tokens);
        QFETCH(QString, userId);
        QFETCH(QString, outcome);

        SessionFixture f;
        if (tokens != kAbsent)
            f.store.values.insert(AuthSession::tokensKey, tokens);
        if (userId != kAbsent)
            f.store.values.insert(AuthSession::userIdKey, userId);
        // Taken after the store was filled, so it is the reference for "restore changed nothing".
        const auto before = f.store.values;

        // The status tells about the store, not about what was found in it. A damaged or expired
        // pair still gives ok; restoreReportsStoreError covers the case where it does not.
        QVERIFY(QCoro::waitFor(f.session.restore()).ok);

        if (outcome == QLatin1String("signedIn")) {
            QCOMPARE(f.published, QList{SessionState::signedIn(1)});
            QCOMPARE(f.session.state(), SessionState::signedIn(1));
            QVERIFY(f.session.tokens().has_value());
            // Compared as text, so a restored pair must also write back exactly what was read,
            // milliseconds included.
            QCOMPARE(stored(*f.session.tokens()), tokens);
            QCOMPARE(f.store.values, before);
        } else {
            QVERIFY(f.published.isEmpty());
            // Generation 0 is the state a session starts in. Clearing unusable leftovers is not a
            // sign-out, so it neither publishes nor uses up a generation.
            QCOMPARE(f.session.state(), SessionState::signedOut(0));
            QVERIFY(!f.session.tokens().has_value());
            if (outcome == QLatin1String("untouched")) {
                QCOMPARE(f.store.values, before);
                // The counter catches what comparing values would miss: in the "no tokens" row,
                // deleting the missing tokens key would leave the content the same.
                QCOMPARE(f.store.removes, 0);
            } else {
                QVERIFY(f.store.values.isEmpty());
            }
        }
    }

    void restoreReportsStoreError()
    {
        SessionFixture f;
        f.store.values.insert(AuthSession::tokensKey, stored(pair("a", nowMs + hourMs, nowMs + 24 * hourMs)));
        f.store.values.insert(AuthSession::userIdKey, QStringLiteral("7"));
        f.store.failReads = true;

        const StoreStatus status = QCoro::waitFor(f.session.restore());
        QVERIFY(!status.ok);
        QCOMPARE(status.error, QStringLiteral("read failed"));
        QVERIFY(f.published.isEmpty());
        // A failed read says nothing about the stored text. If it led to the deletes of the
        // "cleared" rows, one bad read would lose a good session.
        QCOMPARE(f.store.removes, 0);
    }

    void startStoresThenPublishes()
    {
        SessionFixture f;
        QHash<QString, QString> seenByListener;
        // Without a context object the lambda runs directly inside the emit, so it copies the
        // store as it is at that moment. If start published before writing, the copy would lack a
        // key.
        QObject::connect(&f.session, &AuthSession::changed,
                         [&] { seenByListener = f.store.values; });

        const TokenPair tokens{QStringLiteral("acc"), QStringLiteral("ref"),
                               QDateTime::fromString(QStringLiteral("2100-01-01T01:00:00.250Z"), Qt::ISODate),
                               QDateTime::fromString(QStringLiteral("2100-01-31T00:00:00Z"), Qt::ISODate)};
        QVERIFY(QCoro::waitFor(f.session.start(tokens, 42)).ok);

        // Written out by hand rather than with stored(), so it pins the order of the keys and the
        // three millisecond digits: .250 is kept, and whole seconds gain .000.
        const QString expectedText = QStringLiteral(
            R"({"access_token":"acc","refresh_token":"ref","expires_at":"2100-01-01T01:00:00.250Z",)"
            R"("refresh_expires_at":"2100-01-31T00:00:00.000Z"})");
        QCOMPARE(f.store.values.value(AuthSession::tokensKey), expectedText);
        QCOMPARE(f.store.values.value(AuthSession::userIdKey), QStringLiteral("42"));
        // The listener already sees both keys.
        QCOMPARE(seenByListener, f.store.values);
        QCOMPARE(f.published, QList{SessionState::signedIn(1)});
        QCOMPARE(f.session.tokens(), std::optional{tokens});

        // A new sign-in while signed in is a new generation.
        f.signIn(pair("b", nowMs + hourMs, nowMs + 24 * hourMs), 43);
        // The number goes from 1 straight to 2, so replacing the user publishes no signed-out
        // state with a generation of its own in between.
        QCOMPARE(f.published.last(), SessionState::signedIn(2));
        QCOMPARE(f.store.values.value(AuthSession::userIdKey), QStringLiteral("43"));
    }

    void startWriteFailureLeavesTokensForEnd()
    {
        SessionFixture f;
        f.store.failWrites = true;
        const TokenPair tokens = pair("a", nowMs + hourMs, nowMs + 24 * hourMs);

        const StoreStatus status = QCoro::waitFor(f.session.start(tokens, 7));
        QVERIFY(!status.ok);
        QCOMPARE(status.error, QStringLiteral("write failed"));
        QVERIFY(f.published.isEmpty());
        // The tokens stay in memory although no state was published. This is how end can tell that
        // something has to be cleared.
        QCOMPARE(f.session.tokens(), std::optional{tokens});

        // Signed out with tokens in memory: end still clears and publishes.
        QVERIFY(QCoro::waitFor(f.session.end()).ok);
        // The failed start used up no generation, so the sign-out is the first change and gets 1.
        QCOMPARE(f.published, QList{SessionState::signedOut(1)});
        QVERIFY(!f.session.tokens().has_value());
    }

    void end_data()
    {
        QTest::addColumn<bool>("failRemoves");
        QTest::newRow("store ok") << false;
        QTest::newRow("remove fails") << true;
    }

    void end()
    {
        QFETCH(bool, failRemoves);
        SessionFixture f;
        f.signIn(pair("a", nowMs + hourMs, nowMs + 24 * hourMs));
        // Switched on after the sign-in, so that only end can meet the failure.
        f.store.failRemoves = failRemoves;

        const StoreStatus status = QCoro::waitFor(f.session.end(QStringLiteral("session ended by the service")));

        // A store that cannot delete is reported, but does not hold up the sign-out: the state and
        // the tokens in memory below are checked the same way in both rows.
        QCOMPARE(status.ok, !failRemoves);
        if (failRemoves)
            QCOMPARE(status.error, QStringLiteral("remove failed"));
        // Both deletes are attempted either way.
        QCOMPARE(f.store.removes, 2);
        QCOMPARE(f.store.values.isEmpty(), !failRemoves);
        const SessionState expected =
            SessionState::signedOut(2, QStringLiteral("session ended by the service"));
        // The inner parentheses keep the comma of the list from splitting the macro's arguments.
        QCOMPARE(f.published, (QList{SessionState::signedIn(1), expected}));
        QCOMPARE(f.session.state(), expected);
        QVERIFY(!f.session.tokens().has_value());
    }

    void endWhileSignedOutDoesNothing()
    {
        SessionFixture f;
        // Placed in the store behind the session's back. With no tokens in memory, end must not
        // touch it, so the decision cannot come from what the store holds.
        f.store.values.insert(AuthSession::tokensKey, QStringLiteral("left over"));

        QVERIFY(QCoro::waitFor(f.session.end(QStringLiteral("bye"))).ok);
        QVERIFY(f.published.isEmpty());
        QCOMPARE(f.session.state(), SessionState::signedOut(0));
        QCOMPARE(f.store.removes, 0);

        // Also after a sign-out: the generation stays where it was.
        f.signIn(pair("a", nowMs + hourMs, nowMs + 24 * hourMs));
        QCoro::waitFor(f.session.end());
        QCoro::waitFor(f.session.end());
        // The two entries are signedIn(1) and signedOut(2). A second end that was not skipped
        // would make it three entries and generation 3.
        QCOMPARE(f.published.size(), 2);
        QCOMPARE(f.session.state().generation, 2);
    }

    void updateTokens_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }

    // A refresh replaces the stored pair and leaves the user id alone. When signed out, the call
    // still gives ok but drops the pair, so a refresh that finishes after a sign-out cannot bring
    // the session back.
    void updateTokens()
    {
        QFETCH(bool, signedIn);
        SessionFixture f;
        const TokenPair first = pair("a", nowMs + hourMs, nowMs + 24 * hourMs);
        const TokenPair refreshed = pair("b", nowMs + 2 * hourMs, nowMs + 48 * hourMs);
        if (signedIn)
            f.signIn(first);
        const auto before = f.store.values;
        const int writesBefore = f.store.writes;

        QVERIFY(QCoro::waitFor(f.session.updateTokens(refreshed)).ok);

        if (signedIn) {
            QCOMPARE(f.session.tokens(), std::optional{refreshed});
            QCOMPARE(f.store.values.value(AuthSession::tokensKey), stored(refreshed));
            QCOMPARE(f.store.values.value(AuthSession::userIdKey), QStringLiteral("7"));
            QCOMPARE(f.published.size(), 1); // a refresh publishes no state
        } else {
            QVERIFY(!f.session.tokens().has_value());
            QCOMPARE(f.store.writes, writesBefore);
            QCOMPARE(f.store.values, before);
            QVERIFY(f.published.isEmpty());
        }
    }

    void reloadTokens_data()
    {
        QTest::addColumn<QString>("storedText");
        QTest::addColumn<bool>("found");

        QTest::newRow("other stored pair") << stored(pair("other", nowMs + hourMs, nowMs + 24 * hourMs)) << true;
        QTest::newRow("nothing stored") << kAbsent << false;
        QTest::newRow("unreadable") << "garbage" << false;
        QTest::newRow("wrong type") << R"({"access_token":1,"refresh_token":"r","expires_at":"2100-01-01T00:00:00Z","refresh_expires_at":"2100-01-01T00:00:00Z"})"
                                    << false;
    }

    // Reads the store again while signed in. A readable pair replaces the one in memory; a missing
    // or unreadable one gives nullopt and leaves the memory as it was.
    void reloadTokens()
    {
        QFETCH(QString, storedText);
        QFETCH(bool, found);
        SessionFixture f;
        const TokenPair inMemory = pair("mine", nowMs + hourMs, nowMs + 24 * hourMs);
        f.signIn(inMemory);
        // signIn has just stored "mine". It must go first, or the "nothing stored" row would find
        // that pair.
        f.store.values.remove(AuthSession::tokensKey);
        if (storedText != kAbsent)
            f.store.values.insert(AuthSession::tokensKey, storedText);

        const std::optional<TokenPair> reloaded = QCoro::waitFor(f.session.reloadTokens());

        QCOMPARE(reloaded.has_value(), found);
        if (found) {
            QCOMPARE(stored(*reloaded), storedText);
            QCOMPARE(f.session.tokens(), reloaded);
        } else {
            QCOMPARE(f.session.tokens(), std::optional{inMemory});
        }
        QCOMPARE(f.published.size(), 1);
    }

    // A token is due for refresh once 60 seconds or less remain. With 60'001 ms left the answer is
    // still no, with 60'000 it is yes, and it stays yes after the expiry.
    void needsRefresh_data()
    {
        QTest::addColumn<qint64>("beforeExpiryMs");
        QTest::addColumn<bool>("expected");
        QTest::newRow("61 s before") << qint64(61'000) << false;
        QTest::newRow("60.001 s before") << qint64(60'001) << false;
        QTest::newRow("60 s before") << qint64(60'000) << true;
        QTest::newRow("59 s before") << qint64(59'000) << true;
        QTest::newRow("at expiry") << qint64(0) << true;
        QTest::newRow("an hour after") << -hourMs << true;
    }

    void needsRefresh()
    {
        QFETCH(qint64, beforeExpiryMs);
        QFETCH(bool, expected);
        // The expiry stays at nowMs and the moment of asking moves: a row of 60'000 asks at nowMs
        // - 60'000, and the negative last row asks an hour after the expiry.
        const TokenPair tokens = pair("a", nowMs, nowMs + 24 * hourMs);
        QCOMPARE(tokens.needsRefresh(utc(nowMs - beforeExpiryMs)), expected);
        // The instant counts, not the zone it is expressed in.
        QCOMPARE(tokens.needsRefresh(utc(nowMs - beforeExpiryMs).toOffsetFromUtc(12'600)), expected);
    }

    // Dates with an offset are written in UTC: 13:30 at +03:30 becomes 10:00Z, and 23:30:00.5 at
    // -01:00 becomes 00:30:00.500Z on the next day. A date without a zone gains milliseconds but
    // no Z, since its zone is not known.
    void timeRoundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::newRow("UTC") << "2100-01-01T10:00:00Z" << "2100-01-01T10:00:00.000Z";
        QTest::newRow("UTC with ms") << "2100-01-01T10:00:00.123Z" << "2100-01-01T10:00:00.123Z";
        QTest::newRow("+03:30") << "2100-01-01T13:30:00+03:30" << "2100-01-01T10:00:00.000Z";
        QTest::newRow("-01:00 crossing midnight") << "2099-12-31T23:30:00.5-01:00" << "2100-01-01T00:30:00.500Z";
        QTest::newRow("no zone") << "2100-01-01T10:00:00" << "2100-01-01T10:00:00.000";
    }

    void timeRoundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, written);
        QJsonObject json{{"access_token", "a"}, {"refresh_token", "r"},
                         {"expires_at", input}, {"refresh_expires_at", "2100-02-01T00:00:00Z"}};

        QString error;
        const std::optional<TokenPair> read = TokenPair::fromJson(json, &error);
        QVERIFY2(read, qPrintable(error));
        const OrderedJsonObject out = read->toJson();
        QCOMPARE(out.value(QStringLiteral("expires_at")), OrderedJson(written));

        // Goes through the written bytes and a fresh parse, as a pair read back from a store
        // would, so that a loss in the text form shows up here.
        const std::optional<TokenPair> back =
            TokenPair::fromJson(QJsonDocument::fromJson(out.toJson()).object(), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->expiresAt, read->expiresAt);
        QCOMPARE(back->expiresAt.toMSecsSinceEpoch(), read->expiresAt.toMSecsSinceEpoch());
        QCOMPARE(*back, *read);
    }

    // A row has one fault, and the error must begin with the place of that fault. "TokenPair: "
    // stands for the value as a whole and does not match "TokenPair.access_token: ", so the prefix
    // tells the two apart.
    void strictReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("errorPrefix");

        QTest::newRow("not an object") << QByteArray(R"(["a"])") << "TokenPair: ";
        QTest::newRow("access_token missing")
            << QByteArray(R"({"refresh_token":"r","expires_at":"2100-01-01T00:00:00Z","refresh_expires_at":"2100-01-01T00:00:00Z"})")
            << "TokenPair.access_token: ";
        QTest::newRow("refresh_token null")
            << QByteArray(R"({"access_token":"a","refresh_token":null,"expires_at":"2100-01-01T00:00:00Z","refresh_expires_at":"2100-01-01T00:00:00Z"})")
            << "TokenPair.refresh_token: ";
        QTest::newRow("access_token a number")
            << QByteArray(R"({"access_token":5,"refresh_token":"r","expires_at":"2100-01-01T00:00:00Z","refresh_expires_at":"2100-01-01T00:00:00Z"})")
            << "TokenPair.access_token: ";
        QTest::newRow("expires_at unparseable")
            << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_at":"2100-13-01T00:00:00Z","refresh_expires_at":"2100-01-01T00:00:00Z"})")
            << "TokenPair.expires_at: ";
        // A bare date names no moment: not a date-time.
        QTest::newRow("expires_at a bare date")
            << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_at":"2100-01-01","refresh_expires_at":"2100-01-02T00:00:00Z"})")
            << "TokenPair.expires_at: ";
        QTest::newRow("refresh_expires_at a bare date")
            << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_at":"2100-01-01T00:00:00Z","refresh_expires_at":"2100-01-02"})")
            << "TokenPair.refresh_expires_at: ";
        // 4102444800 is the right moment in seconds, 2100-01-01T00:00:00Z, and is still refused: a
        // date has to be text.
        QTest::newRow("refresh_expires_at a number")
            << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_at":"2100-01-01T00:00:00Z","refresh_expires_at":4102444800})")
            << "TokenPair.refresh_expires_at: ";
    }

    void strictReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, errorPrefix);
        QString error;
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // The array has to reach fromJson as an array. Asking the document for its object would
        // turn it into an empty object, and the error would then be about a missing field.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        QVERIFY(!TokenPair::fromJson(value, &error).has_value());
        QVERIFY2(error.startsWith(errorPrefix), qPrintable(error));
    }
};

// Supplies a QCoreApplication without a GUI, so the tests run with no display. The moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCoreSession)
#include "tst_core_session.moc"
