#pragma once

#include "api/api_result.h"
#include "features/home/post_item.h"
#include "models/paged.h"
#include "models/people_models.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

namespace lv {

// One person as the person page shows it.
struct PersonDetailModel
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    // Absent optional values read as empty texts in QML.
    Q_PROPERTY(QString nameFa READ nameFaText CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrlText CONSTANT)
    Q_PROPERTY(QString biography READ biographyText CONSTANT)
    // The biography for the rich-text view: no images, no scripts.
    Q_PROPERTY(QString biographyHtml READ biographyHtml CONSTANT)
    Q_PROPERTY(QString knownFor READ knownForText CONSTANT)
    Q_PROPERTY(QString age READ ageText CONSTANT)
    // The listed facts: label, glyph and value of each, in order.
    Q_PROPERTY(QVariantList facts READ facts CONSTANT)
    Q_PROPERTY(QVariantList movieCredits READ movieCreditList CONSTANT)
    Q_PROPERTY(QVariantList seriesCredits READ seriesCreditList CONSTANT)

public:
    QString name;
    std::optional<QString> nameFa;
    std::optional<QString> imageUrl;
    std::optional<QString> biography;
    std::optional<QString> birthDate;
    std::optional<QString> deathDate;
    std::optional<QString> age;
    std::optional<QString> placeOfBirth;
    std::optional<QString> knownFor;
    QList<PostItem> movieCredits;
    QList<PostItem> seriesCredits;

    static PersonDetailModel fromV3(const PersonDetail &detail, const QList<PersonCredit> &credits);

    QString nameFaText() const { return nameFa.value_or(QString()); }
    QString imageUrlText() const { return imageUrl.value_or(QString()); }
    QString biographyText() const { return biography.value_or(QString()); }
    QString biographyHtml() const;
    QString knownForText() const { return knownFor.value_or(QString()); }
    QString ageText() const { return age.value_or(QString()); }
    // A value counts when, trimmed, it is neither empty nor "N/A".
    QVariantList facts() const;
    QVariantList movieCreditList() const;
    QVariantList seriesCreditList() const;
};

// The person calls, replaceable in tests.
struct PeopleSource
{
    std::function<QCoro::Task<ApiResult<PersonDetail>>(qint64)> person;
    std::function<QCoro::Task<ApiResult<Paged<PersonCredit>>>(qint64, int)> credits;

    static PeopleSource fromRepositories();
};

// The state of one person page. Every person loaded with all of their works
// is kept for the whole run; one whose works stopped at a failed page is
// shown but loaded again next time.
class PersonProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool hasPerson READ hasPerson NOTIFY changed)
    Q_PROPERTY(lv::PersonDetailModel person READ personValue NOTIFY changed)
    // The Persian name, else the name.
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    static constexpr int kMaxCreditPages = 10;

    explicit PersonProvider(QObject *parent = nullptr);
    explicit PersonProvider(PeopleSource source, QObject *parent = nullptr);
    ~PersonProvider() override;

    // Without an id: the person last asked for again.
    [[nodiscard]] QCoro::Task<> fetchPersonDetail(std::optional<qint64> id = std::nullopt);
    Q_INVOKABLE void load(qint64 id);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void dispose();

    const std::optional<qint64> &personId() const { return m_personId; }
    const std::optional<PersonDetailModel> &person() const { return m_person; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool hasPerson() const { return m_person.has_value(); }
    PersonDetailModel personValue() const { return m_person.value_or(PersonDetailModel{}); }
    QString title() const;

    static bool isCached(qint64 id) { return cache().contains(id); }
    // Only tests start from an empty cache.
    static void clearCacheForTests() { cache().clear(); }

Q_SIGNALS:
    void changed();

private:
    struct Works
    {
        QList<PersonCredit> credits;
        bool complete = true; // false when a page failed
    };
    [[nodiscard]] QCoro::Task<Works> allCredits(qint64 id);
    void safeNotify();
    static QHash<qint64, PersonDetailModel> &cache();

    PeopleSource m_source;
    bool m_disposed = false;
    std::optional<qint64> m_personId;
    std::optional<PersonDetailModel> m_person;
    bool m_isLoading = true;
    std::optional<QString> m_error;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::PersonDetailModel)
