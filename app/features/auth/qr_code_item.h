#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QVector>

namespace lv {

// The modules of a QR code (row by row, true for dark); empty when the text
// cannot be encoded.
struct QrMatrix
{
    int size = 0;
    QVector<bool> dark;

    bool isEmpty() const { return size == 0; }
    bool at(int x, int y) const { return dark.at(y * size + x); }

    static QrMatrix encode(const QString &text);
};

// Draws a text as a QR code: dark modules on white with a quiet zone of four
// modules, each module edge on a whole pixel so the code stays crisp.
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    static constexpr int kQuietZone = 4;

    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void paint(QPainter *painter) override;

    // The code as a picture of side `pixels` (the item's drawing, for tests).
    static QImage render(const QString &text, int pixels);

Q_SIGNALS:
    void textChanged();

private:
    static void draw(QPainter &painter, const QrMatrix &matrix, const QRect &area);

    QString m_text;
    QrMatrix m_matrix;
};

} // namespace lv
