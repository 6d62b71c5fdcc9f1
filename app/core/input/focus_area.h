#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace lv {

// Marks the parts of a window the focus moves in. In QML, on an item:
// - FocusArea.enabled: true: a closed area (a dialog's body, a panel, a
//   menu): arrows move within it and never leave it;
// - FocusArea.region: true: a region of the window (the sidebar, the header,
//   the page area, the title bar): arrows move within it, and at its edge
//   they cross into the neighbouring region that way; the shoulder buttons
//   step from region to region;
// - FocusArea.entry: the control an arrow entering the region lands on (the
//   sidebar's chosen entry); without one the region gets back the control it
//   last had, else the nearest one;
// - FocusArea.layer: true: a page that fades in as a whole, whose controls
//   can take the focus from the start of its fade.
class FocusArea : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FocusArea is an attached property")
    QML_ATTACHED(lv::FocusArea)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool region READ isRegion WRITE setRegion NOTIFY changed)
    Q_PROPERTY(QQuickItem *entry READ entry WRITE setEntry NOTIFY changed)
    Q_PROPERTY(bool layer READ isLayer WRITE setLayer NOTIFY changed)

public:
    explicit FocusArea(QObject *parent = nullptr) : QObject(parent) { }
    static FocusArea *qmlAttachedProperties(QObject *object) { return new FocusArea(object); }
    // The attached object of `item`, if QML made one.
    static FocusArea *of(const QQuickItem *item);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { set(m_enabled, enabled); }
    bool isRegion() const { return m_region; }
    void setRegion(bool region) { set(m_region, region); }
    QQuickItem *entry() const { return m_entry; }
    void setEntry(QQuickItem *entry);
    bool isLayer() const { return m_layer; }
    void setLayer(bool layer) { set(m_layer, layer); }

Q_SIGNALS:
    void changed();

private:
    void set(bool &field, bool value);

    bool m_enabled = false;
    bool m_region = false;
    bool m_layer = false;
    QPointer<QQuickItem> m_entry;
};

} // namespace lv
