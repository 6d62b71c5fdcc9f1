#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

namespace lv {

class ProfileProvider;

// The easy-login approval tab's state: the code check with its device lookup,
// the confirmation dialog's approval (repeated through the device-limit choice)
// and the emptying of the field when the tab leaves the view. Answers that come
// after the screen went change nothing.
class EasyLoginState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Whether the tab is the chosen one (profile mode, tab 4), also while a
    // pushed page covers it.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The confirmation dialog: the code it approves, the device asking, its busy flag.
    Q_PROPERTY(QString pendingCode READ pendingCode NOTIFY changed)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(QString platform READ platform NOTIFY changed)
    Q_PROPERTY(bool dialogBusy READ dialogBusy NOTIFY changed)

public:
    static inline const QString kInvalidCode = QStringLiteral("لطفاً کد ۶ رقمی را به درستی وارد کنید.");

    explicit EasyLoginState(QObject *parent = nullptr);

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    bool busy() const { return m_busy; }
    QString pendingCode() const { return m_code; }
    QString deviceName() const { return m_deviceName; }
    QString platform() const { return m_platform; }
    bool dialogBusy() const { return m_dialogBusy; }

    // The check button and Enter in the field. A check under way is not
    // started again, so one dialog opens for one code.
    Q_INVOKABLE void check(const QString &typed);
    // The dialog's approve button.
    Q_INVOKABLE void approve();
    // The dialog's cancel button.
    Q_INVOKABLE void cancelDialog();

    // What the field shows for an edit: upper-cased, at most six characters.
    Q_INVOKABLE static QString fieldText(const QString &edited);

Q_SIGNALS:
    void changed();
    void confirmRequested();
    void dialogClosed();
    // The field must be emptied.
    void clearCode();

private:
    ProfileProvider &m_profile;
    bool m_shown = false;
    bool m_busy = false;
    bool m_dialogBusy = false;
    QString m_code;
    QString m_deviceName;
    QString m_platform;
};

} // namespace lv
