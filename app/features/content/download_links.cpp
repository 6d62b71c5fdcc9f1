/*
 * Turns nested download options into rows for the views: movieLinks() gives a flat list,
 * seasonLinks() a tree of seasons, packs and episodes. Absent optional values become empty
 * strings, which label(), tags() and links() then replace or leave out. Those texts are worked out
 * on every call, so they follow the fields.
 */
#include "features/content/download_links.h"

#include <algorithm>

namespace lv {

namespace {

QString joined(const QString &label, const QString &quality)
{
    return label + QStringLiteral(" • ") + quality;
}

} // namespace

QString DownloadLink::label() const
{
    if (!title.isEmpty())
        return title;
    return quality.isEmpty() ? QStringLiteral("قسمت / کیفیت") : quality;
}

QStringList DownloadLink::tags() const
{
    QStringList out;
    // Empty fields leave no gap, so a tag's position does not tell its field: without an encoder,
    // info comes second.
    for (const QString &tag : {size, encoder, info})
        if (!tag.isEmpty())
            out << tag;
    return out;
}

QStringList DownloadPack::links() const
{
    QStringList out;
    for (const DownloadLink &e : episodes)
        if (!e.url.isEmpty())
            out << e.url;
    return out;
}

QString DownloadPack::heading() const
{
    // Counts all episodes, including those links() leaves out: 10 episodes with 2 empty urls read
    // as 10 here but give 8 links.
    return (quality.isEmpty() ? QStringLiteral("نامشخص") : quality) + QStringLiteral(" (")
           + QString::number(episodes.size()) + QStringLiteral(" قسمت)");
}

namespace DownloadLinks {

QList<DownloadLink> movieLinks(const DownloadOptions &options)
{
    QList<DownloadLink> out;
    for (const DownloadVersion &version : options.versions)
        for (const DownloadQuality &quality : version.qualities) {
            // Qualities without a single file give no row here; those with episodes are handled by
            // seasonLinks().
            if (!quality.file)
                continue;
            out << DownloadLink{joined(version.label, quality.quality), quality.quality, quality.file->url,
                                quality.file->size.value_or(QString()), quality.encoder.value_or(QString()),
                                quality.description.value_or(QString())};
        }
    return out;
}

QList<SeasonLinks> seasonLinks(const DownloadOptions &options)
{
    QList<qint64> numbers = options.seasons.keys();
    // Sorting numbers rather than titles puts season 2 before season 10.
    std::sort(numbers.begin(), numbers.end());
    QList<SeasonLinks> out;
    for (const qint64 number : numbers) {
        SeasonLinks season{QStringLiteral("فصل ") + QString::number(number), {}};
        for (const DownloadVersion &version : *options.seasons.value(number))
            for (const DownloadQuality &quality : version.qualities) {
                if (quality.episodes.isEmpty())
                    continue;
                QList<qint64> episodes = quality.episodes.keys();
                std::sort(episodes.begin(), episodes.end());
                // The pack's quality carries the version label too, so "A" and "720p" become "A •
                // 720p" in the heading.
                DownloadPack pack{joined(version.label, quality.quality), quality.encoder.value_or(QString()), {}};
                for (const qint64 e : episodes) {
                    const DownloadFile *file = quality.episodes.value(e);
                    // Quality and encoder stay empty on the episode because the pack holds them.
                    pack.episodes << DownloadLink{QStringLiteral("قسمت ") + QString::number(e), QString(), file->url,
                                                  file->size.value_or(QString()), QString(), QString()};
                }
                season.packs << pack;
            }
        out << season;
    }
    return out;
}

} // namespace DownloadLinks

} // namespace lv
