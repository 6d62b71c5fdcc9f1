#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace lv::testservice {

// Files served outside the API (mirrors, installers) are kept by port and path.

inline QUrl placeUrl(quint16 port, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(path);
    return url;
}

template<typename Place>
qsizetype indexOfPlace(const QList<Place> &places, quint16 port, const QString &path)
{
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (places.at(i).port == port && places.at(i).path == path)
            return i;
    }
    return -1;
}

} // namespace lv::testservice
