#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace lv {

// What the hand-off needs of the operating system; tests point it at a stand-in
// program instead of the Windows install locations.
class IdmPlatform
{
public:
    // Starting the download manager may launch its resident instance, which does
    // not end; past this limit the run counts as handed over and is left running.
    static constexpr std::chrono::milliseconds kRunLimit{30'000};

    // The Windows install locations, in lookup order; none elsewhere, where the
    // download manager does not exist.
    static QStringList installLocations();

    explicit IdmPlatform(QStringList candidates = installLocations(), std::chrono::milliseconds runLimit = kRunLimit);
    virtual ~IdmPlatform() = default;

    const QStringList &candidates() const { return m_candidates; }

    virtual bool fileExists(const QString &path) const;
    // Runs the program with these arguments (never through a shell) and waits
    // until it ends; false only when it could not be started. The exit code is
    // not examined.
    [[nodiscard]] virtual QCoro::Task<bool> run(QString program, QStringList arguments) const;
    // The external browser, http and https only.
    virtual void openInBrowser(const QString &url) const;

private:
    QStringList m_candidates;
    std::chrono::milliseconds m_runLimit;
};

// Hands download links to the external download manager, with the browser as
// the fallback for a single link. Reports only through toasts.
class IdmUtils
{
public:
    [[nodiscard]] static QCoro::Task<> downloadWithIDM(QString link, QObject *context);
    [[nodiscard]] static QCoro::Task<> downloadBulkWithIDM(QStringList links, QObject *context);

    // Tests replace the platform; nullptr restores the system's.
    static void setPlatform(std::shared_ptr<IdmPlatform> platform);

private:
    static std::optional<QString> findIdmPath(const IdmPlatform &platform);
    static void fallbackToBrowser(const IdmPlatform &platform, const QString &link);
};

// IdmUtils for views: starts the hand-off and returns at once.
class IdmUtilsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(IdmUtils)
    QML_SINGLETON

public:
    static IdmUtilsQml &instance();
    static IdmUtilsQml *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void downloadWithIDM(const QString &link, QObject *context = nullptr) const;
    Q_INVOKABLE void downloadBulkWithIDM(const QStringList &links, QObject *context = nullptr) const;

private:
    IdmUtilsQml() = default;
};

} // namespace lv
