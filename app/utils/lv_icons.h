#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QSet>
#include <QUrl>

namespace lv {

// The views name their icons by the code points of the "iconsax" icon font; no
// such font ships, so each code point in use maps to one SVG of the Iconsax set
// (white strokes, 24 by 24) under qrc:/Lumivor/assets/icons/<code point>.svg.
class LvIcons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static LvIcons &instance();
    static LvIcons *create(QQmlEngine *engine, QJSEngine *);

    // The icon's SVG (white; controls such as Button tint it with icon.color),
    // or an empty URL for a code point without an icon.
    Q_INVOKABLE QUrl source(int glyph) const;
    // The icon drawn in one colour, through the "lvicon" image provider.
    Q_INVOKABLE QUrl tinted(int glyph, const QColor &color) const;
    // Whether the code point has an icon; an unknown one is logged once.
    Q_INVOKABLE bool has(int glyph) const;

    // The Iconsax icon chosen for a code point ("" when none).
    static QString iconName(int glyph);
    static QList<int> glyphs();
    static QString resourcePath(int glyph);

    // Makes tinted() URLs resolvable on an engine (done by create()).
    static void installImageProvider(QQmlEngine *engine);

private:
    LvIcons() = default;
    mutable QSet<int> m_reported;
};

// "lvicon" image provider: "<code point hex>/<#aarrggbb>" → the SVG at the
// requested size, every drawn pixel in that colour.
class LvIconImageProvider : public QQuickImageProvider
{
public:
    LvIconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace lv
