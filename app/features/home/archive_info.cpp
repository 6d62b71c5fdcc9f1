/*
 * Builds the filter maps that a search is opened with, from a taxonomy term, a year or an archive
 * link.
 */
#include "features/home/archive_info.h"

namespace lv {

QVariantMap SearchFilters::taxonomy(const QString &key, qint64 termId)
{
    // The id is written as text in a list of one: key "genres" with id 12 gives {"genres":
    // ["12"]}.
    return {{key, QVariantList{QString::number(termId)}}};
}

QVariantMap SearchFilters::year(const QString &year)
{
    return {{QStringLiteral("year"), year}};
}

ArchiveInfo ArchiveInfo::fromLink(const ArchiveLink &link)
{
    QVariantMap filters{{QStringLiteral("scope"), link.scope}, {QStringLiteral("title"), link.title}};
    if (link.sort)
        filters.insert(QStringLiteral("sort"), *link.sort);
    if (link.order)
        filters.insert(QStringLiteral("order"), *link.order);
    if (link.freeOnly)
        filters.insert(QStringLiteral("free_only"), true);
    return {filters};
}

} // namespace lv
