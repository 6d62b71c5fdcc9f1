/*
 * Checks how named build settings are turned into an AppEnvironment. Masked values are revealed,
 * comma-separated lists become https addresses, and settings that cannot be read are refused with
 * an error that names them. mask() produces the masked form that MaskedSecret::reveal undoes, and
 * baseSettings() gives a complete set in which a test then replaces single entries. The last test
 * reads the settings compiled into the program, so its result depends on the build and not on a
 * table.
 */
#include "config/app_environment.h"
#include "config/build_settings.h"
#include "config/masked_secret.h"

#include <QTest>

using namespace lv;

namespace {

// The masked form of a text, with the given pad bytes.
QString mask(const QByteArray &plain, const QByteArray &pad)
{
    // Both parts have the length of the text: the first is the text XORed with the repeated pad,
    // the second is that repeated pad. XORing them again gives the text back: 's' is 0x73, with
    // pad byte 0x11 it becomes 0x62, and 0x62 with 0x11 is 0x73 again. For a text that is not
    // empty the pad must not be empty either, since its size is the divisor.
    QByteArray a(plain.size(), 0);
    for (qsizetype i = 0; i < plain.size(); ++i)
        a[i] = char(plain[i] ^ pad[i % pad.size()]);
    QByteArray b(plain.size(), 0);
    for (qsizetype i = 0; i < plain.size(); ++i)
        b[i] = pad[i % pad.size()];
    return "m1:" + QString::fromLatin1(a.toBase64()) + ":" + QString::fromLatin1(b.toBase64());
}

QHash<QString, QString> baseSettings()
{
    // fromSettings() has to accept this set as it stands; otherwise the refusal tests would pass
    // for the wrong reason.
    return {{"LV_STAGE", "production"},
            {"LV_STORE", "direct"},
            {"LV_CONFIG_URLS", "https://m1.example/lv/app-config.json"},
            {"LV_CONFIG_SOURCES", ""},
            {"LV_API_FALLBACKS", "https://api.example/wp-json/lv-api/v3"},
            {"LV_CONFIG_PUBLIC_KEY", "O2a/fgkgOSS+kuudWjijwpLzvZWGT+mUnhJXiPgrKP4="},
            {"LV_SIGNING_KEY", "plain-key"}};
}

} // namespace

class EnvironmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reveal_data();
    void reveal();
    void urlList_data();
    void urlList();
    void missing_data();
    void missing();
    void refusedSettings_data();
    void refusedSettings();
    void maskedListErrorKeepsItsSecret();
    void compiledSettingsAreRead();
};

void EnvironmentTest::reveal_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("revealed");

    QTest::newRow("masked") << mask("secret key", "\x11\x22\x33") << true << "secret key";
    // A one-byte pad over letters of two bytes each: masking works on UTF-8 bytes, not on
    // characters.
    QTest::newRow("masked UTF-8") << mask(QString("کلید").toUtf8(), "\x5a") << true << "کلید";
    // Without the "m1:" mark a value is returned as it is.
    QTest::newRow("plain passes unchanged") << "plain-key" << true << "plain-key";
    // This row and the next two have readable base64 but the wrong shape. That gives an empty text
    // which still counts as a value, whereas broken base64 below gives no value.
    QTest::newRow("one part") << "m1:AAAA" << true << "";
    QTest::newRow("three parts") << "m1:AAAA:AAAA:AAAA" << true << "";
    // AAAA decodes to three bytes and AAAAAA== to four, so the parts cannot be paired byte by
    // byte.
    QTest::newRow("different lengths") << "m1:AAAA:AAAAAA==" << true << "";
    QTest::newRow("malformed base64") << "m1:A*AA:AAAA" << false << "";
    // Three characters need one "=" to fill a base64 group of four, and its absence is not
    // forgiven.
    QTest::newRow("missing padding") << "m1:AAA:AAA" << false << "";
}

void EnvironmentTest::reveal()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(QString, revealed);
    const auto result = MaskedSecret::reveal(value);
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(*result, revealed);
}

void EnvironmentTest::urlList_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("urls");

    // Five pieces go in and two come out, in their order: spaces are trimmed, the empty piece is
    // skipped, and the http address and the one without a host are dropped.
    QTest::newRow("filtering")
        << "  https://a.example/x  ,, http://b.example/y,https:///nohost , https://c.example/z" << true
        << QStringList{"https://a.example/x", "https://c.example/z"};
    QTest::newRow("empty") << "" << true << QStringList{};
    // The mask is undone before the list is split at its commas.
    QTest::newRow("masked list") << mask("https://s1.example/lv/app-config.json,https://s2.example/x", "k3y")
                                 << true
                                 << QStringList{"https://s1.example/lv/app-config.json", "https://s2.example/x"};
    QTest::newRow("masked of wrong shape is empty") << "m1:AAAA" << true << QStringList{};
    // The space in the host makes the second piece unparsable, and that refuses the whole list,
    // including the good first piece.
    QTest::newRow("a piece that is no URL fails") << "https://a.example,https://bad host/" << false << QStringList{};
    QTest::newRow("malformed masked base64 fails") << "m1:!!!!:AAAA" << false << QStringList{};
    // Pieces that parse as URLs but are not https with a host are dropped, not refused.
    QTest::newRow("no scheme is dropped")
        << "example.com/lv/app-config.json,https://a.example/x" << true << QStringList{"https://a.example/x"};
    QTest::newRow("relative path is dropped") << "/relative,https://a.example/x" << true
                                              << QStringList{"https://a.example/x"};
    QTest::newRow("plain http host is dropped") << "http://x,https://a.example/x" << true
                                                << QStringList{"https://a.example/x"};
    QTest::newRow("other scheme is dropped") << "ftp://f.example/a,https://a.example/x" << true
                                             << QStringList{"https://a.example/x"};
    // The bracket of the IPv6 host is not closed. The piece is http and would be dropped if it
    // parsed, so parsing is judged before the scheme.
    QTest::newRow("a bad piece after good ones fails") << "https://a.example/x,http://[::1" << false
                                                       << QStringList{};
}

void EnvironmentTest::urlList()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(QStringList, urls);
    const auto result = AppEnvironment::urlList(value);
    QCOMPARE(result.has_value(), ok);
    if (!ok)
        return;
    QStringList texts;
    for (const QUrl &url : *result)
        texts << url.toString();
    QCOMPARE(texts, urls);
}

void EnvironmentTest::missing_data()
{
    QTest::addColumn<QString>("configUrls");
    QTest::addColumn<QString>("fallbacks");
    QTest::addColumn<QString>("sources");
    QTest::addColumn<QStringList>("missing");

    // One entry names both settings, because either list alone is enough.
    const QStringList both{"LV_CONFIG_URLS / LV_API_FALLBACKS"};
    QTest::newRow("both set") << "https://m.example/a" << "https://api.example/b" << "" << QStringList{};
    QTest::newRow("only fallbacks") << "" << "https://api.example/b" << "" << QStringList{};
    QTest::newRow("only mirrors") << "https://m.example/a" << "" << "" << QStringList{};
    QTest::newRow("both empty") << "" << "" << "" << both;
    // LV_CONFIG_SOURCES does not make up for the two empty lists.
    QTest::newRow("both empty with second sources") << "" << "" << mask("https://s.example/a", "x") << both;
    // Both settings have text, but http addresses are dropped from a list, so what remains is as
    // empty as in the rows above.
    QTest::newRow("both only http") << "http://m.example/a" << "http://api.example/b" << "" << both;
}

void EnvironmentTest::missing()
{
    QFETCH(QString, configUrls);
    QFETCH(QString, fallbacks);
    QFETCH(QString, sources);
    QFETCH(QStringList, missing);
    auto settings = baseSettings();
    settings["LV_CONFIG_URLS"] = configUrls;
    settings["LV_API_FALLBACKS"] = fallbacks;
    settings["LV_CONFIG_SOURCES"] = sources;
    const auto env = AppEnvironment::fromSettings(settings);
    // Empty lists do not make fromSettings() fail; the gap is reported by missing() alone.
    QVERIFY(env);
    QCOMPARE(env->missing(), missing);
}

void EnvironmentTest::refusedSettings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("unknown stage") << "LV_STAGE" << "dev";
    QTest::newRow("unknown store") << "LV_STORE" << "play";
    // The key is present with an empty value, which is refused just like an unknown stage.
    QTest::newRow("missing stage") << "LV_STAGE" << "";
    QTest::newRow("piece that is no URL") << "LV_API_FALLBACKS" << "https://a b";
    QTest::newRow("malformed masked sources") << "LV_CONFIG_SOURCES" << "m1:@@@@:AAAA";
    QTest::newRow("malformed masked signing key") << "LV_SIGNING_KEY" << "m1:AAAA:A=AA";
}

void EnvironmentTest::refusedSettings()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    auto settings = baseSettings();
    settings[name] = value;
    QString error;
    QVERIFY(!AppEnvironment::fromSettings(settings, &error));
    QVERIFY(error.contains(name));
}

void EnvironmentTest::maskedListErrorKeepsItsSecret()
{
    auto settings = baseSettings();
    // The space in the second host makes the list fail. Both hosts contain "hidden", so an error
    // that quoted either piece would be noticed.
    settings["LV_CONFIG_SOURCES"] = mask("https://hidden-mirror.example/a,https://hidden host/", "pad");
    QString error;
    QVERIFY(!AppEnvironment::fromSettings(settings, &error));
    QVERIFY2(!error.contains("hidden"), qPrintable(error));
}

void EnvironmentTest::compiledSettingsAreRead()
{
    // The repository's settings files point at the local test service.
    const auto settings = compiledBuildSettings();
    QVERIFY(settings.contains("LV_SIGNING_KEY"));
    QString error;
    const auto env = AppEnvironment::fromDefines(&error);
    QVERIFY2(env, qPrintable(error));
    QVERIFY(env->missing().isEmpty());
    QVERIFY(!env->apiFallbacks.isEmpty());
    QCOMPARE(env->apiFallbacks.first().path(), QString("/wp-json/lv-api/v3"));
    QCOMPARE(QByteArray::fromBase64(env->configPublicKey.toLatin1()).size(), 32);
    // A failed reveal becomes an empty text of size 0, so it fails this check instead of being
    // dereferenced.
    QVERIFY(MaskedSecret::reveal(env->signingKey).value_or(QString()).size() == 64);
}

QTEST_GUILESS_MAIN(EnvironmentTest)
#include "tst_core_environment.moc"
