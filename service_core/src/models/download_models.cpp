/*
 * Parses the download links of a title, which come in two shapes: a film's versions directly, or a
 * series' versions under season numbers. DownloadOptions chooses the shape by "type" and passes
 * each version list to readVersions, whose qualities in turn build their files through
 * DownloadFile. An entry that is not an object, or a file without a usable url, is skipped while
 * its neighbours are kept. Season and episode numbers are instead demanded through
 * requiredInteger.
 */
#include "models/download_models.h"

#include "models/lenient_reader.h"
#include "models/title_enums.h"

namespace lv {

namespace {

// Versions of an unknown type are dropped before anything else of them is read.
QList<DownloadVersion> readVersions(const QJsonValue &value, const QString &what, QLatin1String qualitiesKey)
{
    QList<DownloadVersion> out;
    for (const QJsonValue &entry : Lenient::array(value, what)) {
        if (!entry.isObject())
            continue;
        const QJsonObject o = entry.toObject();
        const QJsonValue type = o.value(QLatin1String("type"));
        // The type test comes first because toString turns a value that is not a text into an
        // empty one, which would then be looked up.
        if (!type.isString() || !versionTypeTable().find(type.toString()))
            continue;
        DownloadVersion version;
        version.label = Lenient::text(o.value(QLatin1String("label")), QStringLiteral("DownloadVersion.label"));
        // The key of this list is the one thing that differs between the shapes: "files" for a
        // film, "packs" for a season.
        version.qualities = Lenient::list<DownloadQuality>(
            o.value(qualitiesKey), QStringLiteral("DownloadVersion.") + qualitiesKey, DownloadQuality::fromJson);
        out.append(std::move(version));
    }
    return out;
}

} // namespace

std::optional<DownloadFile> DownloadFile::fromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue url = o.value(QLatin1String("url"));
    // toObject gives an empty object for anything else, so the lookup above is harmless before
    // this test.
    if (!value.isObject() || !url.isString())
        return std::nullopt;
    DownloadFile m;
    m.url = url.toString();
    m.size = Lenient::optText(o.value(QLatin1String("size")), QStringLiteral("DownloadFile.size"));
    // These two values are read but not kept; DownloadFile has no fields for them.
    Lenient::optText(o.value(QLatin1String("audio_url")), QStringLiteral("DownloadFile.audio_url"));
    Lenient::optText(o.value(QLatin1String("subtitle_url")), QStringLiteral("DownloadFile.subtitle_url"));
    return m;
}

DownloadQuality DownloadQuality::fromJson(const QJsonObject &o)
{
    DownloadQuality m;
    m.quality = Lenient::text(o.value(QLatin1String("quality")), QStringLiteral("DownloadQuality.quality"));
    m.encoder = Lenient::optText(o.value(QLatin1String("encoder")), QStringLiteral("DownloadQuality.encoder"));
    Lenient::optText(o.value(QLatin1String("subtitle_kind")), QStringLiteral("DownloadQuality.subtitle_kind"));
    m.description =
        Lenient::optText(o.value(QLatin1String("description")), QStringLiteral("DownloadQuality.description"));
    // The quality object doubles as its own file, with "url" and "size" beside "quality". If the
    // url is not a text, file stays empty and the quality is still kept.
    if (o.contains(QLatin1String("url")))
        m.file = DownloadFile::fromJson(o);
    for (const QJsonValue &entry :
         Lenient::array(o.value(QLatin1String("episodes")), QStringLiteral("DownloadQuality.episodes"))) {
        if (!entry.isObject())
            continue;
        // The number is read before the file, so it is required even of an episode whose file is
        // then dropped.
        const qint64 number = Lenient::requiredInteger(entry.toObject().value(QLatin1String("number")),
                                                       QStringLiteral("DownloadQuality.episodes.number"));
        // If number 3 comes twice, the second file takes the place of the first, but a second
        // entry without a usable url leaves the first alone.
        if (auto file = DownloadFile::fromJson(entry))
            m.episodes.insert(number, std::move(*file));
    }
    return m;
}

DownloadOptions DownloadOptions::fromJson(const QJsonObject &o)
{
    DownloadOptions m;
    // Comparing JSON values covers type and content at once: a missing, null or unknown "type" is
    // read as a film, and seasons stays empty.
    if (o.value(QLatin1String("type")) != QJsonValue(QStringLiteral("series"))) {
        m.versions = readVersions(o.value(QLatin1String("versions")), QStringLiteral("DownloadOptions.versions"),
                                  QLatin1String("files"));
        return m;
    }
    for (const QJsonValue &entry :
         Lenient::array(o.value(QLatin1String("seasons")), QStringLiteral("DownloadOptions.seasons"))) {
        if (!entry.isObject())
            continue;
        const QJsonObject season = entry.toObject();
        const qint64 number = Lenient::requiredInteger(season.value(QLatin1String("number")),
                                                       QStringLiteral("DownloadOptions.seasons.number"));
        // A season is inserted even when no version of it was kept, so a known season may hold an
        // empty list. A repeated number replaces the whole list.
        m.seasons.insert(number, readVersions(season.value(QLatin1String("versions")),
                                              QStringLiteral("DownloadOptions.seasons.versions"),
                                              QLatin1String("packs")));
    }
    return m;
}

} // namespace lv
