#pragma once

#include "catalogue_sample.h"
#include "image_endpoints.h"
#include "support/service_rig.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace lv::test {

// The sample catalogue's images served from 127.0.0.1 instead of its own
// media host, so that views under test draw them and nothing leaves the machine.
class SampleMedia
{
public:
    SampleMedia() : m_host(sharedPki())
    {
        using namespace testservice::catalogue;
        for (const auto &t : titles()) {
            add(QStringLiteral("/catalogue/%1/poster.jpg").arg(t.id), {200, 300}, int(t.id));
            add(QStringLiteral("/catalogue/%1/backdrop.jpg").arg(t.id), {400, 232}, int(t.id) + 7);
        }
        for (const auto &g : genres())
            add(QStringLiteral("/catalogue/terms/%1.jpg").arg(g.slug), {240, 120}, int(g.id));
        for (const auto &c : countries())
            add(QStringLiteral("/catalogue/terms/%1.jpg").arg(c.slug), {240, 120}, int(c.id) + 3);
        for (const auto &t : topics())
            add(QStringLiteral("/catalogue/topics/%1.jpg").arg(t.id), {240, 120}, int(t.id) + 5);
        for (int i = 1; i <= 5; ++i)
            add(QStringLiteral("/catalogue/banners/%1.jpg").arg(i), {600, 240}, i * 11);
        const QUrl any = m_host.add(QStringLiteral("/catalogue/probe.jpg"), image({4, 4}, 0));
        m_previous = mediaBase();
        setMediaBase(any.resolved(QUrl(QStringLiteral("/catalogue"))).toString());
    }
    ~SampleMedia() { testservice::catalogue::setMediaBase(m_previous); }

    testservice::ImageHost &host() { return m_host; }

private:
    void add(const QString &path, QSize size, int seed) { m_host.add(path, image(size, seed)); }

    // A gradient in a colour of its own per seed, as a portable pixmap.
    static QByteArray image(QSize size, int seed)
    {
        QImage img(size, QImage::Format_RGB32);
        QPainter painter(&img);
        const QColor a = QColor::fromHsv((seed * 47) % 360, 160, 150);
        const QColor b = QColor::fromHsv((seed * 47 + 60) % 360, 200, 60);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, a);
        gradient.setColorAt(1, b);
        painter.fillRect(img.rect(), gradient);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawEllipse(QPoint(size.width() * 2 / 3, size.height() / 3), size.width() / 4, size.width() / 4);
        painter.end();
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PPM");
        return out;
    }

    testservice::ImageHost m_host;
    QString m_previous;
};

} // namespace lv::test
