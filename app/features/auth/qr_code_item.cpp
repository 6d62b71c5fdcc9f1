/*
 * Turns a text into a matrix of modules with libqrencode and paints the dark ones as black
 * rectangles. The item encodes once when its text changes and keeps the matrix for later repaints,
 * while render() encodes on each call; both end in draw().
 */
#include "qr_code_item.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace lv {

QrMatrix QrMatrix::encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits, and the deleter frees it on
    // each way out.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(matrix.size * matrix.size);
    // Only the lowest bit of a libqrencode byte is the colour; the others tell the module's role.
    for (int i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = code->data[i] & 1;
    return matrix;
}

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_matrix = QrMatrix::encode(text);
    Q_EMIT textChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    const int side = int(std::min(width(), height()));
    const QRect area(int(width() - side) / 2, int(height() - side) / 2, side, side);
    draw(*painter, m_matrix, area);
}

QImage QrCodeItem::render(const QString &text, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter, QrMatrix::encode(text), image.rect());
    return image;
}

void QrCodeItem::draw(QPainter &painter, const QrMatrix &matrix, const QRect &area)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, Qt::white);
    if (matrix.isEmpty())
        return;
    const int modules = matrix.size + 2 * kQuietZone;
    // With 21 modules on 100 pixels the step is 100 / 29, about 3.45: edges 0, 1 and 2 fall on 14,
    // 17 and 21, so modules are 3 or 4 pixels wide.
    const double step = double(area.width()) / modules;
    // Module edges rounded to whole pixels: neighbours meet without seams or blur.
    const auto edge = [&](int i) { return int(std::lround((i + kQuietZone) * step)); };
    for (int y = 0; y < matrix.size; ++y)
        for (int x = 0; x < matrix.size; ++x)
            if (matrix.at(x, y))
                painter.fillRect(QRect(QPoint(area.x() + edge(x), area.y() + edge(y)),
                                       QPoint(area.x() + edge(x + 1) - 1, area.y() + edge(y + 1) - 1)),
                                 Qt::black);
}

} // namespace lv
