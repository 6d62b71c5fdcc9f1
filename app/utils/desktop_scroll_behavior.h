#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace lv {

// Flickable and ListView already follow a mouse or trackpad drag as a finger's;
// ScrollView filters mouse drags away from its Flickable, and this turns that off.
// Use: ScrollView { DesktopScrollBehavior.enabled: true } (also harmless on a
// Flickable, where it keeps the view interactive).
class DesktopScrollBehavior : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("attached: DesktopScrollBehavior.enabled")
    QML_ATTACHED(DesktopScrollBehavior)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit DesktopScrollBehavior(QObject *parent = nullptr);
    static DesktopScrollBehavior *qmlAttachedProperties(QObject *object);

    // The same from C++, for a view made there.
    static void apply(QQuickItem *view);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void enabledChanged();

private:
    QPointer<QQuickItem> m_view;
    bool m_enabled = false;
};

} // namespace lv
