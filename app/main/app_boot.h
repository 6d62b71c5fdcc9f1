#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <functional>
#include <optional>

class QQmlApplicationEngine;

namespace lv {

// One failure of the boot step, as the failure screen shows it.
struct BootError
{
    QString type;
    QString message;
};

// The boot step: build settings, core services, persisted flags and the window;
// then the root application, or the failure screen with a retry.
class AppBoot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by main")
    Q_PROPERTY(QString errorSummary READ errorSummary NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)

public:
    explicit AppBoot(QQmlApplicationEngine &engine, QObject *parent = nullptr);

    [[nodiscard]] QCoro::Task<> boot();
    // The failure screen's retry; ignored while one runs.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void copySummary() const;

    QString errorSummary() const;
    bool busy() const { return m_busy; }
    bool failed() const { return m_error.has_value(); }

    // Type name, ": ", text; white space folded, cut at 300 characters.
    static QString summaryOf(const BootError &error);
    static QString missingSettingsMessage(const QStringList &missing);

    // Steps 1 to 6 of the boot; tests replace them.
    using Steps = std::function<QCoro::Task<std::optional<BootError>>()>;
    void setSteps(Steps steps) { m_steps = std::move(steps); }

Q_SIGNALS:
    void changed();
    // The root view to show: "LumivorApp.qml" or "StartupFailureApp.qml".
    void rootChanged(const QString &root);

private:
    [[nodiscard]] QCoro::Task<std::optional<BootError>> steps();
    void showRoot(const QString &file);

    QQmlApplicationEngine &m_engine;
    std::optional<BootError> m_error;
    bool m_busy = false;
    Steps m_steps;
};

} // namespace lv
