#pragma once

#include "features/profile/purchase_view.h"

#include <QObject>
#include <QQmlEngine>

namespace lv {

// The main shell's side of finished purchases: for each one on
// PaymentController.results it reloads the profile when the purchase completed
// and asks the shell for the result dialog; once that dialog closes, a
// completed purchase leaves the subscription page. It listens while the shell
// that made it lives.
class PaymentResultRelay : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PaymentResultRelay(QObject *parent = nullptr);

    // The result dialog of `purchase` has closed.
    Q_INVOKABLE void dialogClosed(const lv::PurchaseView &purchase);

Q_SIGNALS:
    void showResult(const lv::PurchaseView &purchase);
};

// Puts a text on the clipboard and says so with a success toast.
class AccountClipboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AccountClipboard(QObject *parent = nullptr) : QObject(parent) { }
    static void copy(const QString &text, const QString &toast);
    Q_INVOKABLE void copyText(const QString &text, const QString &toast) const { copy(text, toast); }
};

} // namespace lv
