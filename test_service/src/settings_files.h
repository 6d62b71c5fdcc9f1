#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace lv::testservice {

// A build setting's value: "m1:" base64(A) ":" base64(B) stands for the UTF-8
// text of A XOR B; any other value is itself. A masked value of the wrong shape
// is empty; malformed base64 is an error (nothing).
std::optional<QString> revealSetting(const QString &value);

// The HMAC key of request signing from a JSON build-settings file
// (its LV_SIGNING_KEY, revealed, as UTF-8 bytes).
std::optional<QByteArray> readSigningKey(const QString &envFile, QString *error);

// A 32-byte seed written as hex text.
std::optional<QByteArray> readSeedFile(const QString &path, QString *error);

// The repository's configuration-signing seed file.
QString defaultSeedFile();

} // namespace lv::testservice
