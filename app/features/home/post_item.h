#pragma once

#include "models/title_card_models.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace lv {

// One title as a poster card shows it: rows, grids, search results, a person's
// works, the watchlist, a title page's related titles.
struct PostItem
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString poster MEMBER poster CONSTANT)
    // Absent optional values read as undefined in QML.
    Q_PROPERTY(QVariant subtitle READ subtitleValue CONSTANT)
    Q_PROPERTY(QVariant year READ yearValue CONSTANT)
    Q_PROPERTY(QVariant imdb READ imdbValue CONSTANT)
    Q_PROPERTY(QVariant rottenTomatoes READ rottenTomatoesValue CONSTANT)
    Q_PROPERTY(QVariant metacritic READ metacriticValue CONSTANT)
    Q_PROPERTY(bool isFree MEMBER isFree CONSTANT)
    Q_PROPERTY(QVariant updateReason READ updateReasonValue CONSTANT)
    // The IMDb chip's text, empty when the card shows no chip.
    Q_PROPERTY(QString imdbText READ imdbText CONSTANT)

public:
    qint64 id = 0;
    QString type;   // "series", else "movies"
    QString title;
    QString poster; // empty: no image
    std::optional<QString> subtitle;
    std::optional<QString> year;
    std::optional<double> imdb;
    std::optional<double> rottenTomatoes;
    std::optional<double> metacritic;
    bool isFree = false;
    std::optional<QString> updateReason;

    struct CardOptions
    {
        bool hideFree = false;
        std::optional<QString> updateReason;
    };
    static PostItem fromCard(const ContentCard &card) { return fromCard(card, CardOptions{}); }
    static PostItem fromCard(const ContentCard &card, const CardOptions &options);
    // The same item showing another image; an absent or empty one keeps it.
    PostItem withPoster(const std::optional<QString> &poster) const;

    QString imdbText() const;

    QVariant subtitleValue() const { return subtitle ? QVariant(*subtitle) : QVariant(); }
    QVariant yearValue() const { return year ? QVariant(*year) : QVariant(); }
    QVariant imdbValue() const { return imdb ? QVariant(*imdb) : QVariant(); }
    QVariant rottenTomatoesValue() const { return rottenTomatoes ? QVariant(*rottenTomatoes) : QVariant(); }
    QVariant metacriticValue() const { return metacritic ? QVariant(*metacritic) : QVariant(); }
    QVariant updateReasonValue() const { return updateReason ? QVariant(*updateReason) : QVariant(); }

    friend bool operator==(const PostItem &, const PostItem &) = default;
};

// "series" for a series, "movies" for anything else: the type text of the
// browsing views and of server-driven actions.
QString viewTypeText(ContentType type);

// A real in its shortest form that reads back the same, always with a
// fractional part: 8 → "8.0", 7.25 → "7.25".
QString shortestReal(double value);

} // namespace lv

Q_DECLARE_METATYPE(lv::PostItem)
