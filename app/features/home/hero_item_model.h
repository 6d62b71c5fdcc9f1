/*
 * Holds one hero slide as a plain copyable value that QML reads through gadget properties. fromV3
 * fills the fields, and the getters behind the optional properties turn an empty optional into an
 * invalid QVariant. QML sees that as undefined, so a binding can tell a rating that was not given
 * from a rating of 0.
 */
#pragma once

#include "models/feed_models.h"
#include "features/home/taxonomy_item.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace lv {

// One slide of the hero row.
struct HeroItemModel
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString image MEMBER image CONSTANT)
    Q_PROPERTY(QVariant runtime READ runtimeValue CONSTANT)
    Q_PROPERTY(QVariant ageRating READ ageRatingValue CONSTANT)
    Q_PROPERTY(QVariantList genres READ genreValues CONSTANT)
    Q_PROPERTY(QVariant imdb READ imdbValue CONSTANT)
    Q_PROPERTY(QVariant rottenTomatoes READ rottenTomatoesValue CONSTANT)
    Q_PROPERTY(QVariant metacritic READ metacriticValue CONSTANT)
    Q_PROPERTY(QVariant updateReason READ updateReasonValue CONSTANT)

public:
    qint64 id = 0;
    // Comes from viewTypeText, the same text poster cards carry.
    QString type;  // "series", else "movies"
    QString title;
    QString image; // the backdrop, else the poster, else empty
    std::optional<QString> runtime; // whole minutes
    std::optional<QString> ageRating;
    QList<TaxonomyItem> genres; // id and name only
    std::optional<double> imdb;
    std::optional<double> rottenTomatoes;
    std::optional<double> metacritic;
    std::optional<QString> updateReason;

    static HeroItemModel fromV3(const HeroItem &item);

    // The wrapping is needed because a property of type std::optional would not read as a plain
    // value in QML.
    QVariant runtimeValue() const { return runtime ? QVariant(*runtime) : QVariant(); }
    QVariant ageRatingValue() const { return ageRating ? QVariant(*ageRating) : QVariant(); }
    QVariantList genreValues() const;
    QVariant imdbValue() const { return imdb ? QVariant(*imdb) : QVariant(); }
    QVariant rottenTomatoesValue() const { return rottenTomatoes ? QVariant(*rottenTomatoes) : QVariant(); }
    QVariant metacriticValue() const { return metacritic ? QVariant(*metacritic) : QVariant(); }
    QVariant updateReasonValue() const { return updateReason ? QVariant(*updateReason) : QVariant(); }

    // Compares every field. HomeRowsModel compares slides wrapped in QVariant, which relies on
    // this operator, so a difference in one field is enough to announce the hero items as changed.
    friend bool operator==(const HeroItemModel &, const HeroItemModel &) = default;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::HeroItemModel)
