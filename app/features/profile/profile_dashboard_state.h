#pragma once

#include "models/finance_models.h"
#include "models/paged_list.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

namespace lv {

class ProfileProvider;

// The dashboard's recent purchases: the first five of page 1. A failed load
// keeps the rows listed before; with none it is an error with retry, never
// "none".
class RecentPurchasesModel : public PagedList<Purchase>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the dashboard")

public:
    enum Role { TitleRole = Qt::UserRole + 1, AmountTextRole, StatusRole };
    static constexpr int kShown = 5;

    explicit RecentPurchasesModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QCoro::Task<ApiResult<Paged<Purchase>>> fetchPage(int page) override;
};

// The dashboard tab's state: it loads each time the tab comes into view, reads
// the profile state's dashboard map into what the panels show, and saves the
// form. The form's texts stay in the view; formFilled() asks it to take the
// service's values. Answers that arrive after the view went change nothing.
class ProfileDashboardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Whether the dashboard tab is the chosen one (profile mode, tab 0), also
    // while a pushed page covers it.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool loadingOnly READ loadingOnly NOTIFY changed)
    // The first load failed: nothing to show but the error with retry.
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    // Whether the subscription was read; until then the box is neither
    // active nor inactive, and after a failed read it is an error with retry.
    Q_PROPERTY(bool subscriptionKnown READ subscriptionKnown NOTIFY changed)
    Q_PROPERTY(QString subscriptionError READ subscriptionError NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString announcement READ announcement NOTIFY changed)
    Q_PROPERTY(bool subscriptionActive READ subscriptionActive NOTIFY changed)
    Q_PROPERTY(int percentRemaining READ percentRemaining NOTIFY changed)
    Q_PROPERTY(bool nearlyOver READ nearlyOver NOTIFY changed)
    Q_PROPERTY(QString planName READ planName NOTIFY changed)
    Q_PROPERTY(QString expiresAt READ expiresAt NOTIFY changed)
    Q_PROPERTY(bool showVerifyWarning READ showVerifyWarning NOTIFY changed)
    Q_PROPERTY(bool emailVerified READ emailVerified NOTIFY changed)
    Q_PROPERTY(bool phoneVerified READ phoneVerified NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString shownName READ shownName NOTIFY changed)
    Q_PROPERTY(QString usernameLine READ usernameLine NOTIFY changed)
    Q_PROPERTY(bool usernameEditable READ usernameEditable NOTIFY changed)
    Q_PROPERTY(QString usernameNote READ usernameNote NOTIFY changed)
    Q_PROPERTY(lv::RecentPurchasesModel *recentPurchases READ recentPurchases CONSTANT)
    // The form as the service holds it, for formFilled().
    Q_PROPERTY(QString savedDisplayName READ savedDisplayName NOTIFY formFilled)
    Q_PROPERTY(QString savedUsername READ savedUsername NOTIFY formFilled)
    Q_PROPERTY(QString savedEmail READ savedEmail NOTIFY formFilled)
    Q_PROPERTY(QString savedPhone READ savedPhone NOTIFY formFilled)
    Q_PROPERTY(QString savedGender READ savedGender NOTIFY formFilled)

public:
    enum Contact { Phone, Email };
    Q_ENUM(Contact)

    static inline const QString kPhoneLabel = QStringLiteral("شماره موبایل (فقط ایران)");
    static inline const QString kEmailLabel = QStringLiteral("آدرس ایمیل");

    explicit ProfileDashboardState(QObject *parent = nullptr);

    bool shown() const { return m_shown; }
    void setShown(bool shown);

    bool loadingOnly() const;
    QString loadError() const;
    bool subscriptionKnown() const;
    QString subscriptionError() const;
    bool saving() const;
    QString announcement() const;
    bool subscriptionActive() const;
    int percentRemaining() const;
    bool nearlyOver() const { return subscriptionWarns(subscription()); }
    QString planName() const;
    QString expiresAt() const;
    bool showVerifyWarning() const { return !(emailVerified() && phoneVerified()); }
    bool emailVerified() const;
    bool phoneVerified() const;
    QString avatarUrl() const;
    QString shownName() const;
    QString usernameLine() const;
    bool usernameEditable() const;
    QString usernameNote() const;
    RecentPurchasesModel *recentPurchases() { return &m_recent; }
    QString savedDisplayName() const { return userLine("display_name"); }
    QString savedUsername() const { return userLine("username"); }
    QString savedEmail() const { return userLine("email"); }
    QString savedPhone() const { return userLine("phone_iran"); }
    QString savedGender() const;

    // The save button and Enter in a field: toasts the answer.
    Q_INVOKABLE void save(const QString &displayName, const QString &username, const QString &gender,
                          const QString &email, const QString &phone);
    // "تایید" beside a contact field: whether to open the verification dialog
    // (otherwise an error toast said why not).
    Q_INVOKABLE bool mayVerify(lv::ProfileDashboardState::Contact contact, const QString &fieldText) const;
    // The error views' retry: a failed first load loads again and fills the
    // form; otherwise the dashboard map is read again and the form's edits stay.
    Q_INVOKABLE void retry();
    // The subscription buttons: profile tab 2.
    Q_INVOKABLE void openSubscriptionTab();

    // What a save sends to the profile state: display name, username and gender
    // always, e-mail and phone only when they differ from the saved values.
    static QVariantMap fieldMap(const QVariantMap &user, const QString &displayName, const QString &username,
                                const QString &gender, const QString &email, const QString &phone);
    // Active and below 20 %; a percent that is not a number counts as 0.
    static bool subscriptionWarns(const QVariantMap &subscription);
    // The orange note under a locked username; empty when none is shown.
    static QString usernameNoteOf(const QVariantMap &rules);

Q_SIGNALS:
    void changed();
    void shownChanged();
    // The form's fields must take the saved values.
    void formFilled();

private:
    void load();
    void loadProfile(bool fillForm);
    QVariantMap data() const;
    QVariantMap user() const { return data().value(QStringLiteral("user")).toMap(); }
    QVariantMap subscription() const { return data().value(QStringLiteral("subscription")).toMap(); }
    QString userText(const char *key) const;
    // A text of the user's shown on one line or in a field, cut far beyond any real length.
    QString userLine(const char *key) const;

    ProfileProvider &m_profile;
    RecentPurchasesModel m_recent;
    bool m_shown = false;
};

} // namespace lv
