#pragma once

#include "models/lv_action.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace lv {

// The search filter map: what rows, tiles, actions and the title page hand to
// ShellProvider::openSearchWithFilters. Made anew for every use.
namespace SearchFilters {
// One taxonomy key ("genres", "countries", "languages", "categories") holding one term id.
QVariantMap taxonomy(const QString &key, qint64 termId);
// Only "year", as the specifications tab shows it.
QVariantMap year(const QString &year);
} // namespace SearchFilters

// A row's see-all target: the filter map made from the service's archive link.
struct ArchiveInfo
{
    Q_GADGET
    Q_PROPERTY(QVariantMap filters MEMBER filters CONSTANT)

public:
    QVariantMap filters;

    // "scope" and "title" always; "sort" and "order" when the link has them;
    // "free_only" true only for a free-only link.
    static ArchiveInfo fromLink(const ArchiveLink &link);

    friend bool operator==(const ArchiveInfo &, const ArchiveInfo &) = default;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::ArchiveInfo)
