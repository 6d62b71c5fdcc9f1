#pragma once

#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>

namespace lv::test {

struct QmlSource
{
    QString path; // ":/Lumivor/..."
    QString text;
    bool read = false;
};

// Every QML file the program's modules carry, with its text, for the checks
// that read the views' sources.
inline QList<QmlSource> shippedQmlSources()
{
    QList<QmlSource> sources;
    QDirIterator files(QStringLiteral(":/Lumivor"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        const bool read = file.open(QIODevice::ReadOnly);
        sources.append({file.fileName(), read ? QString::fromUtf8(file.readAll()) : QString(), read});
    }
    return sources;
}

} // namespace lv::test
