#pragma once

#include <QObject>
#include <QQmlEngine>

namespace lv {

// The persisted blur and low-performance settings; glass panels follow them.
class AppSettingsService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enableBlur READ enableBlur WRITE setEnableBlur NOTIFY changed)
    Q_PROPERTY(bool lowPerformanceMode READ lowPerformanceMode WRITE setLowPerformanceMode NOTIFY changed)

public:
    static AppSettingsService &instance();
    static AppSettingsService *create(QQmlEngine *, QJSEngine *);

    void init();
    void setLowPerformanceMode(bool value);
    void setEnableBlur(bool value);

    bool enableBlur() const { return m_enableBlur; }
    bool lowPerformanceMode() const { return m_lowPerformanceMode; }

    void reset(); // back to the values before init (tests)

Q_SIGNALS:
    void changed();

private:
    AppSettingsService() = default;
    void store();

    bool m_enableBlur = true;
    bool m_lowPerformanceMode = false;
};

} // namespace lv
