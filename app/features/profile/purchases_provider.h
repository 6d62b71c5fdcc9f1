#pragma once

#include "features/shell/shell_page_scope.h"
#include "models/finance_models.h"
#include "models/paged_list.h"

#include <QQmlEngine>

namespace lv {

// The purchase history's rows: the user's purchases 20 a page in the
// service's order. A later page leaves out the purchases listed before it
// (repeats inside the page itself all stay); a page without purchases ends
// the list.
class PurchaseHistoryModel : public PagedList<Purchase>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by PurchasesProvider")

public:
    enum Role {
        PurchaseRole = Qt::UserRole + 1, // the whole PurchaseView
        StatusRole,                      // a PurchaseState
        OrderCodeRole,
    };

    explicit PurchaseHistoryModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QCoro::Task<ApiResult<Paged<Purchase>>> fetchPage(int page) override;
    QList<Purchase> laterRows(const QList<Purchase> &page) const override;
};

// The purchase history's state, declared by its tab and disposed with it. It
// loads page 1 again each time the tab comes into view and whenever a
// purchase finishes; the rows stay on screen until the answer changes them.
class PurchasesProvider : public PageScopedHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lv::PurchaseHistoryModel *rows READ rows CONSTANT)

public:
    static inline const QString kCodeCopied = QStringLiteral("کد پیگیری کپی شد.");
    // How near the end of the list the next page is asked for.
    static constexpr qreal kLoadMoreWithinPx = 300;

    explicit PurchasesProvider(QObject *parent = nullptr);

    PurchaseHistoryModel *rows() { return &m_rows; }

    // Page 1 again; an answer under way is dropped.
    Q_INVOKABLE void refresh();
    // The user scrolled: `distanceToEnd` from the view's end to its content's.
    Q_INVOKABLE void scrolledTo(qreal distanceToEnd);
    // The view laid out its rows: whether they fill it to the paging distance.
    Q_INVOKABLE void laidOut(qreal distanceToEnd);
    // Puts a tracking code on the clipboard with its toast.
    Q_INVOKABLE void copyOrderCode(const QString &code) const;

protected:
    void pageVisibilityChanged(bool visible) override;
    void disposed() override;

private:
    PurchaseHistoryModel m_rows;
};

} // namespace lv
