/*
 * Copies the intro video out of the resources into a real file and returns its path. A copy of
 * equal length is reused, and a failed copy is logged and gives an empty string.
 */
#include "intro_video.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace lv {

QString introVideoFile()
{
    return introVideoFile(QStringLiteral(":/assets/videos/intro.mp4"),
                          QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

QString introVideoFile(const QString &resource, const QString &folder)
{
    QFile source(resource);
    if (folder.isEmpty() || !source.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("Intro video unavailable: ") + source.errorString();
        return {};
    }
    const QString path = QDir(folder).filePath(QStringLiteral("intro.mp4"));
    if (QFileInfo(path).size() == source.size())
        return path;
    // QSaveFile writes to a temporary file and renames it on commit, so a copy cut short never
    // takes the final name.
    QSaveFile copy(path);
    if (!QDir().mkpath(folder) || !copy.open(QIODevice::WriteOnly) || copy.write(source.readAll()) != source.size()
        || !copy.commit()) {
        qDebug().noquote() << QStringLiteral("Intro video not copied: ") + copy.errorString();
        return {};
    }
    return path;
}

} // namespace lv
