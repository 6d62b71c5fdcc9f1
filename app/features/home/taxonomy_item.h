#pragma once

#include "features/home/archive_info.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace lv {

// One term or topic tile of a row, and one genre of a hero item.
struct TaxonomyItem
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString image READ imageText CONSTANT)
    Q_PROPERTY(bool hasArchive READ hasArchive CONSTANT)
    Q_PROPERTY(QString topicSlug READ topicSlugText CONSTANT)

public:
    qint64 id = 0;
    QString name;
    std::optional<QString> image;
    std::optional<ArchiveInfo> archive; // where a term tile leads
    std::optional<QString> topicSlug;   // the topic a topic tile opens

    // What a click opens, in this order: the topic page, the archive's search,
    // else a search by this term under the row's taxonomy key.
    struct Target
    {
        std::optional<QString> topicSlug;
        QVariantMap searchFilters; // when there is no topic
    };
    Target clickTarget(const QString &rowTaxonomy) const;

    QString imageText() const { return image.value_or(QString()); }
    bool hasArchive() const { return archive.has_value(); }
    QString topicSlugText() const { return topicSlug.value_or(QString()); }

    friend bool operator==(const TaxonomyItem &, const TaxonomyItem &) = default;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::TaxonomyItem)
