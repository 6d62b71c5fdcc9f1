/*
 * Declares the values the title page draws, from the single rating up to the whole title. Each
 * type has a static fromV3 that builds it from the server's model, or is filled by the fromV3 of
 * the type that holds it. Missing texts stay std::optional in C++, and small readers turn them
 * into empty strings for QML. The QML properties are CONSTANT and have no change signal, so new
 * data reaches the views as a whole new value. Equality operators let two versions of the same
 * title be compared.
 */
#pragma once

#include "features/home/post_item.h"
#include "models/title_detail_models.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lv {

// The title page's view of one title: texts trimmed, numbers written as text,
// people and related titles in the shapes the views draw. Optional texts read
// as empty in QML.
namespace TitleText {
// Trimmed, or nothing when missing or only white space.
std::optional<QString> clean(const std::optional<QString> &text);
// Plain digits without separators, as suits a year or a runtime; ContentExtraInfo::grouped is the
// one that adds commas.
QString number(qint64 value);
// The shortest text that reads back as the same number, always with a
// fractional part: 7.5 -> "7.5", 8 -> "8.0".
QString number(double value);
} // namespace TitleText

// The addresses of a title's pictures and trailer, each of which may be missing.
struct ContentMediaModel
{
    Q_GADGET
    QML_VALUE_TYPE(contentMedia)
    Q_PROPERTY(QString posterUrl READ posterText CONSTANT)
    Q_PROPERTY(QString backgroundUrl READ backgroundText CONSTANT)
    Q_PROPERTY(QString trailerUrl READ trailerText CONSTANT)
    Q_PROPERTY(QString featuredUrl READ featuredText CONSTANT)

public:
    // The order of these four fields is part of the contract: fromV3 fills them by position.
    std::optional<QString> posterUrl;
    std::optional<QString> backgroundUrl;
    std::optional<QString> trailerUrl;
    std::optional<QString> featuredUrl;

    static ContentMediaModel fromV3(const ContentMedia &media);

    // QML cannot tell a missing address from an empty one through these readers; C++ code can, by
    // looking at the optional.
    QString posterText() const { return posterUrl.value_or(QString()); }
    QString backgroundText() const { return backgroundUrl.value_or(QString()); }
    QString trailerText() const { return trailerUrl.value_or(QString()); }
    QString featuredText() const { return featuredUrl.value_or(QString()); }
    bool operator==(const ContentMediaModel &) const = default;
};

// Scores already written as text, so the views need no number formatting. A source without a score
// is unset and reads as empty, which keeps it apart from a score of zero.
struct ContentRatings
{
    Q_GADGET
    QML_VALUE_TYPE(contentRatings)
    Q_PROPERTY(QString imdb READ imdbText CONSTANT)
    Q_PROPERTY(QString rottenTomatoes READ rottenTomatoesText CONSTANT)
    Q_PROPERTY(QString users READ usersText CONSTANT)
    Q_PROPERTY(QString metacritic READ metacriticText CONSTANT)

public:
    // fromV3 fills these by position too, so moving one means changing the list there.
    std::optional<QString> imdb;
    std::optional<QString> rottenTomatoes;
    std::optional<QString> users;
    std::optional<QString> metacritic;

    static ContentRatings fromV3(const Ratings &ratings);

    QString imdbText() const { return imdb.value_or(QString()); }
    QString rottenTomatoesText() const { return rottenTomatoes.value_or(QString()); }
    QString usersText() const { return users.value_or(QString()); }
    QString metacriticText() const { return metacritic.value_or(QString()); }
    bool operator==(const ContentRatings &) const = default;
};

// One genre, country or language, reduced to the id and the name.
struct TaxonomyItemDef
{
    Q_GADGET
    QML_VALUE_TYPE(taxonomyItemDef)
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)

public:
    qint64 id = 0;
    QString name;
    bool operator==(const TaxonomyItemDef &) const = default;
};

// The three groups a title is filed under, each in the order the server sent it.
struct ContentTaxonomiesModel
{
    Q_GADGET
    QML_VALUE_TYPE(contentTaxonomies)
    Q_PROPERTY(QVariantList genres READ genreList CONSTANT)
    Q_PROPERTY(QVariantList countries READ countryList CONSTANT)
    Q_PROPERTY(QVariantList languages READ languageList CONSTANT)

public:
    QList<TaxonomyItemDef> genres;
    QList<TaxonomyItemDef> countries;
    QList<TaxonomyItemDef> languages;

    static ContentTaxonomiesModel fromV3(const ContentTaxonomies &taxonomies);

    // QML gets these groups as lists of variants, converted anew at each read. C++ code should use
    // the typed lists above.
    QVariantList genreList() const;
    QVariantList countryList() const;
    QVariantList languageList() const;
    bool operator==(const ContentTaxonomiesModel &) const = default;
};

// What is known about a series as a whole; ContentDetailModel holds one only when the server sent
// series data.
struct SeriesInfoModel
{
    Q_GADGET
    QML_VALUE_TYPE(seriesInfo)
    Q_PROPERTY(QString status READ statusText CONSTANT)
    Q_PROPERTY(QString network READ networkText CONSTANT)
    Q_PROPERTY(QStringList scheduleDays MEMBER scheduleDays CONSTANT)

public:
    std::optional<QString> status; // Persian label; none for an unknown status
    std::optional<QString> network;
    // Copied unchanged from the server's model, and simply empty when no days are given.
    QStringList scheduleDays;

    static SeriesInfoModel fromV3(const SeriesInfo &series);
    // Also usable without an instance; fromV3 calls it to fill status.
    static std::optional<QString> statusLabel(SeriesStatus status);

    QString statusText() const { return status.value_or(QString()); }
    QString networkText() const { return network.value_or(QString()); }
    bool operator==(const SeriesInfoModel &) const = default;
};

// One entry of the title's update notes: what changed and, if known, when.
struct UpdateReasonView
{
    Q_GADGET
    QML_VALUE_TYPE(updateReasonView)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString date READ dateText CONSTANT)

public:
    QString title;
    // The date is kept as the text that was received; it is neither parsed nor reformatted here.
    std::optional<QString> date;

    QString dateText() const { return date.value_or(QString()); }
    bool operator==(const UpdateReasonView &) const = default;
};

// Facts shown besides the main data: rank, awards, budget and update notes. They are gathered from
// several places of the server's detail, so fromV3 takes the whole detail and not one section of
// it.
struct ContentExtraInfo
{
    Q_GADGET
    QML_VALUE_TYPE(contentExtraInfo)
    Q_PROPERTY(QString top250Rank READ top250RankText CONSTANT)
    Q_PROPERTY(QString awards READ awardsText CONSTANT)
    Q_PROPERTY(QString budget READ budgetText CONSTANT)
    Q_PROPERTY(QVariantList updates READ updateList CONSTANT)
    Q_PROPERTY(QString updatesLine READ updatesLine CONSTANT)

public:
    // Unset when the title has no rank, so the view can hide it by testing for empty text.
    std::optional<QString> top250Rank;
    std::optional<QString> awards;
    // A finished text with currency words and not an amount, so it cannot be used for sorting or
    // sums.
    std::optional<QString> budget;
    // In the server's order, which updatesLine keeps as well.
    QList<UpdateReasonView> updates;

    static ContentExtraInfo fromV3(const ContentDetail &detail);
    // "," between groups of three digits: 1234567 -> "1,234,567".
    static QString grouped(qint64 value);

    QString top250RankText() const { return top250Rank.value_or(QString()); }
    QString awardsText() const { return awards.value_or(QString()); }
    QString budgetText() const { return budget.value_or(QString()); }
    QVariantList updateList() const;
    // The hero's update line: every entry's title joined by " • ".
    QString updatesLine() const;
    bool operator==(const ContentExtraInfo &) const = default;
};

// One cast or crew entry.
struct Person
{
    Q_GADGET
    QML_VALUE_TYPE(titlePerson)
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageText CONSTANT)

public:
    // 0 is only the default of an empty value; fromV3 replaces it with the card's id.
    qint64 id = 0;
    QString name;
    std::optional<QString> imageUrl;

    static Person fromV3(const PersonCard &card);

    QString imageText() const { return imageUrl.value_or(QString()); }
    bool operator==(const Person &) const = default;
};

// A named row of titles. It has no Q_GADGET, so QML cannot read its fields directly and needs a
// list model in between.
struct CollectionModel
{
    QString title;
    QList<PostItem> items;

    static CollectionModel fromV3(const CollectionPreview &collection);
    bool operator==(const CollectionModel &) const = default;
};

// A dubbing studio as the specifications tab shows it: the core studio's
// values, each cast member already as its chip text.
struct DubStudioView
{
    Q_GADGET
    QML_VALUE_TYPE(dubStudioView)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString description READ descriptionText CONSTANT)
    Q_PROPERTY(QStringList castChips READ castChips CONSTANT)

public:
    // The source of the description and the cast chips, which are worked out from it when read.
    DubStudio studio;
    // Repeats studio.name, because a MEMBER property needs a field of this type. fromV3 sets both
    // from the same studio, and code that changes one must change the other.
    QString name;

    static DubStudioView fromV3(const DubStudio &studio);
    // "name (role)", or the name alone when the role is missing or empty.
    static QString castChip(const DubCastMember &member);

    // Trimmed; empty when it holds only white space.
    QString descriptionText() const;
    // One chip for each cast member, in the studio's order, built again at each call.
    QStringList castChips() const;
    // Written by hand in the source file and not defaulted, so a new field here is compared only
    // once it is added there.
    bool operator==(const DubStudioView &other) const;
};

// The whole title as one value. It can be copied, compared and handed to QML without any link back
// to the server's models it was built from.
struct ContentDetailModel
{
    Q_GADGET
    QML_VALUE_TYPE(contentDetail)
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString titleFa READ titleFaText CONSTANT)
    Q_PROPERTY(QString titleEn MEMBER titleEn CONSTANT)
    Q_PROPERTY(QString year READ yearText CONSTANT)
    Q_PROPERTY(QString runtime READ runtimeText CONSTANT)
    Q_PROPERTY(QString ageRating READ ageRatingText CONSTANT)
    Q_PROPERTY(QString plotFa READ plotFaText CONSTANT)
    Q_PROPERTY(QString plotEn READ plotEnText CONSTANT)
    Q_PROPERTY(QString description READ descriptionText CONSTANT)
    // The description as the rich-text view shows it, and whether it shows any text.
    Q_PROPERTY(QString descriptionHtml READ descriptionHtml CONSTANT)
    Q_PROPERTY(bool showsDescription READ showsDescription CONSTANT)
    Q_PROPERTY(lv::ContentMediaModel media MEMBER media CONSTANT)
    Q_PROPERTY(lv::ContentRatings ratings MEMBER ratings CONSTANT)
    Q_PROPERTY(lv::ContentTaxonomiesModel taxonomies MEMBER taxonomies CONSTANT)
    Q_PROPERTY(bool hasSeriesInfo READ hasSeriesInfo CONSTANT)
    Q_PROPERTY(lv::SeriesInfoModel seriesInfo READ seriesInfoValue CONSTANT)
    Q_PROPERTY(lv::ContentExtraInfo extraInfo MEMBER extraInfo CONSTANT)
    // Cast, related titles, collections and dubbing reach views as the
    // state holder's list models.
    Q_PROPERTY(bool inWatchlist MEMBER inWatchlist CONSTANT)

public:
    qint64 id = 0;
    // The heading to show: the Persian title when there is one, otherwise the same text as
    // titleEn. It is a plain string because one of the two is used in every case.
    QString title;
    // The text that viewTypeText gives for the server's type. The download code compares it with
    // "series" to choose between season links and movie links.
    QString type;
    std::optional<QString> titleFa;
    QString titleEn;
    std::optional<QString> year;
    std::optional<QString> runtime;
    std::optional<QString> ageRating;
    std::optional<QString> plotFa;
    std::optional<QString> plotEn;
    // Trimmed source text that may still hold markup; views that render rich text should read
    // descriptionHtml.
    std::optional<QString> description;
    ContentMediaModel media;
    ContentRatings ratings;
    ContentTaxonomiesModel taxonomies;
    // Unset for titles without series data. QML has no optional, so it needs hasSeriesInfo next to
    // the value.
    std::optional<SeriesInfoModel> seriesInfo;
    ContentExtraInfo extraInfo;
    // This list and the three after it are not properties of the gadget. Adding entries here does
    // not by itself make them visible to QML.
    QList<Person> cast;
    QList<PostItem> related;
    QList<CollectionModel> collections;
    QList<DubStudioView> dubStudios;
    // False also when the user's state was not passed in, so it does not prove that the title is
    // absent from the watchlist.
    bool inWatchlist = false;

    // Only the detail is required. The other three can be empty, for example when their data has
    // not arrived, and the model is then complete except for those parts.
    static ContentDetailModel fromV3(const ContentDetail &detail, const std::optional<Credits> &credits,
                                     const std::optional<RelatedContent> &related,
                                     const std::optional<TitleState> &state);

    QString titleFaText() const { return titleFa.value_or(QString()); }
    QString yearText() const { return year.value_or(QString()); }
    QString runtimeText() const { return runtime.value_or(QString()); }
    QString ageRatingText() const { return ageRating.value_or(QString()); }
    QString plotFaText() const { return plotFa.value_or(QString()); }
    QString plotEnText() const { return plotEn.value_or(QString()); }
    QString descriptionText() const { return description.value_or(QString()); }
    // Worked out from the description at each read and not stored, so it cannot fall out of step
    // with it.
    QString descriptionHtml() const;
    bool showsDescription() const;
    bool hasSeriesInfo() const { return seriesInfo.has_value(); }
    // Gives an empty SeriesInfoModel when there is none, so a binding in QML can read its fields
    // without a null check.
    SeriesInfoModel seriesInfoValue() const { return seriesInfo.value_or(SeriesInfoModel()); }
    // Covers every field, the lists included, and takes in new fields by itself. A field whose
    // type has no equality would delete this operator, which is why the nested types define their
    // own.
    bool operator==(const ContentDetailModel &) const = default;
};

} // namespace lv

// Lets a QVariant carry the model. The macro has to stand outside the namespace, after the full
// definition, and needs the qualified name.
Q_DECLARE_METATYPE(lv::ContentDetailModel)
