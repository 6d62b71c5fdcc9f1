#pragma once

#include <QObject>
#include <QQmlEngine>

#include <optional>

namespace lv {

// Values shared across screens: the performance-mode flag (kept in step with the
// low-performance setting) and the service's social links.
class GlobalDataService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool performanceMode READ performanceMode NOTIFY changed)
    Q_PROPERTY(QString telegram READ telegramText NOTIFY changed)
    Q_PROPERTY(QString instagram READ instagramText NOTIFY changed)

public:
    static GlobalDataService &instance();
    static GlobalDataService *create(QQmlEngine *, QJSEngine *);

    void init();
    void togglePerformanceMode(bool value);
    void setSocials(std::optional<QString> telegram, std::optional<QString> instagram);

    bool performanceMode() const { return m_performanceMode; }
    const std::optional<QString> &telegram() const { return m_telegram; }
    const std::optional<QString> &instagram() const { return m_instagram; }
    QString telegramText() const { return m_telegram.value_or(QString()); }
    QString instagramText() const { return m_instagram.value_or(QString()); }

    // Back to the values at creation (tests).
    void reset();

Q_SIGNALS:
    // Only for the views that bind to these values; the service itself is not a notifier.
    void changed();

private:
    GlobalDataService() = default;

    bool m_performanceMode = false;
    std::optional<QString> m_telegram;
    std::optional<QString> m_instagram;
};

} // namespace lv
