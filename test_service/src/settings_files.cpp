/*
 * Reads the signing key and the seed from files and unmasks build settings. The file readers
 * return nothing on failure and write the reason to *error, which must therefore point to a
 * string.
 */
#include "settings_files.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace lv::testservice {

namespace {

std::optional<QByteArray> strictBase64(const QString &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // The decoder accepts missing padding, so the length is checked as well: "QQ==" passes, "QQ"
    // does not.
    if (!decoded || text.size() % 4 != 0)
        return std::nullopt;
    return *decoded;
}

} // namespace

std::optional<QString> revealSetting(const QString &value)
{
    static const QString prefix = QStringLiteral("m1:");
    if (!value.startsWith(prefix))
        return value;
    // Base64 has no colon, so a well-formed value splits into exactly two parts.
    const QStringList parts = value.mid(prefix.size()).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return QString();
    const auto a = strictBase64(parts.at(0));
    const auto b = strictBase64(parts.at(1));
    // Checked before the sizes, so bad base64 gives nothing rather than an empty text.
    if (!a || !b)
        return std::nullopt;
    if (a->size() != b->size())
        return QString();
    // Left uninitialized because the loop writes every byte. For "m1:Aw==:Qg==" it computes 0x03 ^
    // 0x42 = 0x41, the text "A".
    QByteArray bytes(a->size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(a->at(i) ^ b->at(i));
    return QString::fromUtf8(bytes);
}

std::optional<QByteArray> readSigningKey(const QString &envFile, QString *error)
{
    QFile file(envFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = envFile + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    // Invalid JSON or an absent key yields an undefined value, which fails isString() and ends in
    // the same error.
    const QJsonValue value = QJsonDocument::fromJson(file.readAll())[QStringLiteral("LV_SIGNING_KEY")];
    const auto key = value.isString() ? revealSetting(value.toString()) : std::nullopt;
    if (!key) {
        *error = envFile + QStringLiteral(": LV_SIGNING_KEY is missing or malformed");
        return std::nullopt;
    }
    return key->toUtf8();
}

std::optional<QByteArray> readSeedFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    const QByteArray hex = file.readAll().trimmed();
    const QByteArray seed = QByteArray::fromHex(hex);
    // fromHex skips characters that are not hex, so 63 digits and one "g" still decode to 32
    // bytes; only encoding back and comparing reveals it.
    if (hex.size() != 64 || seed.size() != 32 || seed.toHex() != hex.toLower()) {
        *error = path + QStringLiteral(": not 32 bytes of hex");
        return std::nullopt;
    }
    return seed;
}

QString defaultSeedFile()
{
    // The macro must expand to a string literal, set by the build.
    return QStringLiteral(LV_TEST_SERVICE_SEED_FILE);
}

} // namespace lv::testservice
