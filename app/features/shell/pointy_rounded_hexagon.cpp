/*
 * Paints a filled hexagon with softened corners, scaled to the item's size. The setters ignore
 * unchanged values and otherwise signal and schedule a repaint, which builds the path anew from
 * the current size and radius.
 */
#include "features/shell/pointy_rounded_hexagon.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <array>

namespace lv {

PointyRoundedHexagonPainter::PointyRoundedHexagonPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Only a colour change repaints; a resize repaints by itself.
}

void PointyRoundedHexagonPainter::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void PointyRoundedHexagonPainter::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(m_cornerRadius, radius))
        return;
    m_cornerRadius = radius;
    Q_EMIT cornerRadiusChanged();
    update();
}

QPainterPath PointyRoundedHexagonPainter::outline(const QSizeF &size, qreal radius)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // A box of 40 by 48 gives (20,0), (40,12), (40,36), (20,48), (0,36) and (0,12).
    const std::array<QPointF, 6> corners{QPointF(w / 2, 0), QPointF(w, h / 4),     QPointF(w, 3 * h / 4),
                                         QPointF(w / 2, h), QPointF(0, 3 * h / 4), QPointF(0, h / 4)};
    const auto towards = [](QPointF from, QPointF to, qreal distance) {
        const qreal length = QLineF(from, to).length();
        // A zero-length edge, as in an empty box, would divide by zero; the point stays where it
        // is instead.
        return length > 0 ? from + (to - from) * (distance / length) : from;
    };
    QPainterPath path;
    for (int i = 0; i < 6; ++i) {
        const QPointF corner = corners[i];
        const QPointF previous = corners[(i + 5) % 6];
        const QPointF next = corners[(i + 1) % 6];
        // Half an edge at most, so the curves of two neighbouring corners cannot overlap. The
        // clamp also caps the radius at 4: 10 gives 4, and a negative value gives a sharp corner.
        const qreal r = std::clamp(std::min({QLineF(corner, previous).length() / 2, QLineF(corner, next).length() / 2,
                                             radius}),
                                   0.0, 4.0);
        const QPointF in = towards(corner, previous, r);
        const QPointF out = towards(corner, next, r);
        if (i == 0)
            path.moveTo(in);
        else
            path.lineTo(in);
        // The corner is the control point: the curve bends towards it without touching it.
        path.quadTo(corner, out);
    }
    path.closeSubpath();
    return path;
}

void PointyRoundedHexagonPainter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(outline(size(), m_cornerRadius), m_color);
}

} // namespace lv
