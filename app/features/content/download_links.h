#pragma once

#include "models/download_models.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace lv {

// One link row: a film's file of one version and quality, or one episode's.
struct DownloadLink
{
    Q_GADGET
    QML_VALUE_TYPE(downloadLink)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString quality MEMBER quality CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    // The row's label: the title, else the quality, else a stand-in.
    Q_PROPERTY(QString label READ label CONSTANT)
    // The tags after the label, each only when not empty: size, encoder, info.
    Q_PROPERTY(QStringList tags READ tags CONSTANT)

public:
    QString title;
    QString quality;
    QString url;
    QString size;
    QString encoder;
    QString info;

    QString label() const;
    QStringList tags() const;
    bool operator==(const DownloadLink &) const = default;
};

// One version and quality of a season, its episodes in ascending order.
struct DownloadPack
{
    Q_GADGET
    QML_VALUE_TYPE(downloadPack)
    Q_PROPERTY(QString quality MEMBER quality CONSTANT)
    Q_PROPERTY(QString encoder MEMBER encoder CONSTANT)
    // The episodes' non-empty links, in order: what copy-all and the queue take.
    Q_PROPERTY(QStringList links READ links CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)

public:
    QString quality;
    QString encoder;
    QList<DownloadLink> episodes;

    QStringList links() const;
    // "quality (N قسمت)".
    QString heading() const;
    bool operator==(const DownloadPack &) const = default;
};

struct SeasonLinks
{
    Q_GADGET
    QML_VALUE_TYPE(seasonLinks)
    Q_PROPERTY(QString seasonTitle MEMBER seasonTitle CONSTANT)

public:
    QString seasonTitle;
    QList<DownloadPack> packs;

    bool operator==(const SeasonLinks &) const = default;
};

namespace DownloadLinks {
// A film: one row per version and quality that has a single file.
QList<DownloadLink> movieLinks(const DownloadOptions &options);
// A series: seasons ascending, packs in version then quality order, episodes ascending.
QList<SeasonLinks> seasonLinks(const DownloadOptions &options);
} // namespace DownloadLinks

} // namespace lv
