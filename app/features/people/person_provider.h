#pragma once

#include "api/api_result.h"
#include "features/home/post_item.h"
#include "features/shell/shell_page_scope.h"
#include "models/item_list_model.h"
#include "models/paged.h"
#include "models/paged_list.h"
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

// One fact of a person (a date, a place) or one of the hero's info chips
// (no label there).
struct PersonFact
{
    QString label;
    int glyph = 0;
    QString value;
    bool operator==(const PersonFact &) const = default;
};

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
    // All of the films and of the series: what "see all" hands the works grid.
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
    QList<PersonFact> facts() const;
    // Known for, and the age in years, when there are.
    QList<PersonFact> chips() const;
    QVariantList movieCreditList() const;
    QVariantList seriesCreditList() const;
};

// A person's facts, or the hero's chips, as their views draw them.
class PersonFactModel : public ItemListModel<PersonFact>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the person page")

public:
    enum Role { LabelRole = Qt::UserRole + 1, GlyphRole, ValueRole };
    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// A person's films or series as poster cards: the first `limit` of `works`
// (all of them while the limit is 0). The works grid makes its own from the
// works it is handed.
class PersonWorksModel : public ItemListModel<PostItem>
{
    Q_OBJECT
    QML_ELEMENT
    // How many works there are, shown or not.
    Q_PROPERTY(int total READ total NOTIFY worksChanged)
    Q_PROPERTY(QVariantList works READ workList WRITE setWorkList NOTIFY worksChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY worksChanged)

public:
    enum Role { ItemRole = Qt::UserRole + 1, CardIdRole };
    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{ItemRole, "item"}, {CardIdRole, "cardId"}}; }

    const QList<PostItem> &works() const { return m_works; }
    void setWorks(const QList<PostItem> &works);
    int total() const { return int(m_works.size()); }
    QVariantList workList() const;
    void setWorkList(const QVariantList &works);
    int limit() const { return m_limit; }
    void setLimit(int limit);

Q_SIGNALS:
    void worksChanged();

private:
    void showRows();

    QList<PostItem> m_works;
    int m_limit = 0;
};

// The person calls, replaceable in tests.
struct PeopleSource
{
    std::function<QCoro::Task<ApiResult<PersonDetail>>(qint64)> person;
    std::function<QCoro::Task<ApiResult<Paged<PersonCredit>>>(qint64, int)> credits;

    static PeopleSource fromRepositories();
};

// The pages of one person's works, read one after another to the last (at
// most ten) before the page shows them.
class PersonCreditPages : public PagedList<PersonCredit>
{
public:
    using Fetch = std::function<QCoro::Task<ApiResult<Paged<PersonCredit>>>(qint64, int)>;
    explicit PersonCreditPages(Fetch fetch, QObject *parent = nullptr);

    // Drops what was read and reads the person's works from page 1.
    void start(qint64 personId);

    QVariant data(const QModelIndex &, int) const override { return {}; }

protected:
    QCoro::Task<ApiResult<Paged<PersonCredit>>> fetchPage(int page) override { return m_fetch(m_personId, page); }

private:
    Fetch m_fetch;
    qint64 m_personId = 0;
};

// The state of one person page. Every person loaded is kept for the whole run
// with the works read (a failed page of works ends them silently) and shown
// from there on the next visit, without a request. Declared by its page and
// disposed with it.
class PersonProvider : public PageScopedHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool hasPerson READ hasPerson NOTIFY changed)
    Q_PROPERTY(lv::PersonDetailModel person READ personValue NOTIFY changed)
    Q_PROPERTY(lv::PersonFactModel *facts READ factModel CONSTANT)
    Q_PROPERTY(lv::PersonFactModel *chips READ chipModel CONSTANT)
    // The first twelve films and series, with the counts of all.
    Q_PROPERTY(lv::PersonWorksModel *movies READ movieModel CONSTANT)
    Q_PROPERTY(lv::PersonWorksModel *series READ seriesModel CONSTANT)
    // The Persian name, else the name.
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    static constexpr int kMaxCreditPages = 10;
    static constexpr int kRowWorks = 12;

    explicit PersonProvider(QObject *parent = nullptr);
    explicit PersonProvider(PeopleSource source, QObject *parent = nullptr);
    ~PersonProvider() override;

    // Without an id: the person last asked for again. Completes once the
    // details have answered; works still under way finish the load.
    [[nodiscard]] QCoro::Task<> fetchPersonDetail(std::optional<qint64> id = std::nullopt);
    Q_INVOKABLE void load(qint64 id);
    Q_INVOKABLE void retry();

    const std::optional<qint64> &personId() const { return m_personId; }
    const std::optional<PersonDetailModel> &person() const { return m_person; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool hasPerson() const { return m_person.has_value(); }
    PersonDetailModel personValue() const { return m_person.value_or(PersonDetailModel{}); }
    QString title() const;
    PersonFactModel *factModel() { return &m_facts; }
    PersonFactModel *chipModel() { return &m_chips; }
    PersonWorksModel *movieModel() { return &m_movies; }
    PersonWorksModel *seriesModel() { return &m_series; }

    static bool isCached(qint64 id) { return cache().contains(id); }
    // Only tests start from an empty cache.
    static void clearCacheForTests() { cache().clear(); }

Q_SIGNALS:
    void changed();

protected:
    void disposed() override;

private:
    // Once both the details and the works are in.
    void finishLoad();
    void showPerson();
    void safeNotify();
    static QHash<qint64, PersonDetailModel> &cache();

    PeopleSource m_source;
    PersonCreditPages m_works;
    // The details' answer while the works are still loading.
    std::optional<ApiResult<PersonDetail>> m_detail;
    int m_load = 0; // moves on with every load: an older answer is dropped
    PersonFactModel m_facts;
    PersonFactModel m_chips;
    PersonWorksModel m_movies;
    PersonWorksModel m_series;
    std::optional<qint64> m_personId;
    std::optional<PersonDetailModel> m_person;
    bool m_isLoading = true;
    std::optional<QString> m_error;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::PersonDetailModel)
