#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickPaintedItem>

namespace lv {

// A filled hexagon, pointy at top and bottom, its corners rounded by at most
// `cornerRadius`: the home entry's badge in the sidebar.
class PointyRoundedHexagonPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit PointyRoundedHexagonPainter(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    // The outline for a box of that size: corners clockwise from the top, each
    // rounded by a quadratic curve through it, at most `radius` and half of
    // each of its edges away.
    static QPainterPath outline(const QSizeF &size, qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();
    void cornerRadiusChanged();

private:
    QColor m_color = Qt::white;
    qreal m_cornerRadius = 4;
};

} // namespace lv
