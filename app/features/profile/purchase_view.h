/*
 * Gives QML a read-only value copy of a purchase. PurchaseState::of() maps the model's status to
 * an enum that QML can name, and the PurchaseView constructor uses it while flattening the
 * optional texts to plain strings.
 */
#pragma once

#include "models/finance_models.h"

#include <QMetaType>
#include <QQmlEngine>
#include <QString>

namespace lv {

// A purchase's state as the account views read it (PurchaseState.Failed, ...).
namespace PurchaseState {
Q_NAMESPACE
QML_ELEMENT
enum Value { Pending, Completed, Failed, Refunded };
// Has to follow the enum it registers, and relies on the meta-object that Q_NAMESPACE declares for
// this namespace.
Q_ENUM_NS(Value)

inline Value of(PurchaseStatus status)
{
    // No default label, so a compiler with switch warnings on can point out a status added later
    // without a mapping.
    switch (status) {
    case PurchaseStatus::pending: return Pending;
    case PurchaseStatus::completed: return Completed;
    case PurchaseStatus::failed: return Failed;
    case PurchaseStatus::refunded: return Refunded;
    }
    // A value outside the four cases reads as Pending, so it is never presented as paid.
    return Pending;
}
} // namespace PurchaseState

// One finished or listed purchase as the account views read it.
class PurchaseView
{
    // A gadget has no signals, hence CONSTANT throughout: a changed purchase reaches the view as a
    // new PurchaseView, not as an update of this one.
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(lv::PurchaseState::Value status MEMBER status CONSTANT)
    Q_PROPERTY(bool completed READ completed CONSTANT)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel CONSTANT)
    Q_PROPERTY(QString failureMessage MEMBER failureMessage CONSTANT)
    Q_PROPERTY(QString planTitle MEMBER planTitle CONSTANT)
    Q_PROPERTY(qint64 amountToman MEMBER amountToman CONSTANT)
    Q_PROPERTY(qint64 discountToman MEMBER discountToman CONSTANT)
    Q_PROPERTY(QString orderCode MEMBER orderCode CONSTANT)
    Q_PROPERTY(QString bankReference MEMBER bankReference CONSTANT)
    Q_PROPERTY(QString createdJalali MEMBER createdJalali CONSTANT)

public:
    PurchaseView() = default;
    // Absent optional texts become empty strings, so a view tests for emptiness and cannot tell an
    // absent text from an empty one.
    explicit PurchaseView(const Purchase &p)
        : id(p.id), status(PurchaseState::of(p.status)), statusLabel(p.statusLabel), failureMessage(p.failureMessage.value_or(QString())),
          planTitle(p.planTitle.value_or(QString())), amountToman(p.amountToman), discountToman(p.discountToman),
          orderCode(p.orderCode), bankReference(p.bankReference.value_or(QString())),
          createdJalali(p.createdJalali.value_or(QString()))
    {
    }

    // Derived from status, not stored, so the two cannot disagree.
    bool completed() const { return status == PurchaseState::Completed; }

    qint64 id = 0;
    PurchaseState::Value status = PurchaseState::Pending;
    QString statusLabel;
    QString failureMessage;
    QString planTitle;
    qint64 amountToman = 0;
    qint64 discountToman = 0;
    QString orderCode;
    QString bankReference;
    QString createdJalali;
};

} // namespace lv

// Stands outside namespace lv because the macro specialises a Qt template that lives in the global
// namespace.
Q_DECLARE_METATYPE(lv::PurchaseView)
