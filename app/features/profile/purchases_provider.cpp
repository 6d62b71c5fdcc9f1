/*
 * Keeps the purchase history list filled. The provider decides when to load: it reloads when its
 * page comes into view or PaymentController reports results, and asks for more as scrolling nears
 * the end. The model does the fetching through the finance repository, filters later pages against
 * the rows it holds, and wraps each purchase in a PurchaseView for QML.
 */
#include "features/profile/purchases_provider.h"

#include "core/lv/lv.h"
#include "features/profile/payment_controller.h"
#include "features/profile/payment_results.h"
#include "features/profile/purchase_view.h"
#include "repositories/finance_repository.h"

#include <QSet>
#include <QTimer>

namespace lv {

PurchaseHistoryModel::PurchaseHistoryModel(QObject *parent) : PagedList(parent)
{
    setEmptyPageEndsList(true);
}

QCoro::Task<ApiResult<Paged<Purchase>>> PurchaseHistoryModel::fetchPage(int page)
{
    // The shared pointer lives in the coroutine's frame, so the repository outlasts the wait for
    // the answer.
    std::shared_ptr<FinanceRepository> finance = Lv::read(financeRepositoryProvider);
    co_return co_await finance->purchases(page);
}

QList<Purchase> PurchaseHistoryModel::laterRows(const QList<Purchase> &page) const
{
    // A purchase may move down a page between two requests.
    QSet<qint64> listed;
    // With 9, 8, 7 listed and a page of 7, 6, only 6 is returned. The set is built from the listed
    // rows alone and does not grow while the page is read.
    for (const Purchase &p : items())
        listed.insert(p.id);
    QList<Purchase> fresh;
    for (const Purchase &p : page)
        if (!listed.contains(p.id))
            fresh << p;
    return fresh;
}

QVariant PurchaseHistoryModel::data(const QModelIndex &index, int role) const
{
    const Purchase *p = itemAt(index);
    if (!p)
        return {};
    switch (role) {
    case PurchaseRole: return QVariant::fromValue(PurchaseView(*p));
    case StatusRole: return QVariant::fromValue(PurchaseState::of(p->status));
    case OrderCodeRole: return p->orderCode;
    default: return {};
    }
}

QHash<int, QByteArray> PurchaseHistoryModel::roleNames() const
{
    return {{PurchaseRole, "purchase"}, {StatusRole, "status"}, {OrderCodeRole, "orderCode"}};
}

PurchasesProvider::PurchasesProvider(QObject *parent) : PageScopedHolder(parent), m_rows(this)
{
    connect(&PaymentController::instance(), &PaymentController::results, this, &PurchasesProvider::refresh);
}

void PurchasesProvider::pageVisibilityChanged(bool visible)
{
    // After the frame that shows the tab.
    if (visible)
        QTimer::singleShot(0, this, [this] {
            // Passing `this` as the timer's context cancels the call if the provider is destroyed
            // first; this check covers one that is disposed but still exists.
            if (!isDisposed())
                refresh();
        });
}

void PurchasesProvider::disposed()
{
    // The null signal and slot act as wildcards: every connection from the controller to this
    // provider goes.
    disconnect(&PaymentController::instance(), nullptr, this, nullptr);
    m_rows.abandon();
}

void PurchasesProvider::refresh()
{
    if (!isDisposed())
        m_rows.reload();
}

void PurchasesProvider::scrolledTo(qreal distanceToEnd)
{
    // A negative distance counts as 0, the very end. 299 asks for the next page, 300 does not.
    if (!isDisposed() && qMax<qreal>(0, distanceToEnd) < kLoadMoreWithinPx)
        m_rows.loadMore();
}

void PurchasesProvider::laidOut(qreal distanceToEnd)
{
    // The exact opposite of the test in scrolledTo(): from 300 upwards the view counts as filled,
    // below that it is close enough to the end to need more rows.
    if (!isDisposed())
        m_rows.setViewportFilled(qMax<qreal>(0, distanceToEnd) >= kLoadMoreWithinPx);
}

void PurchasesProvider::copyOrderCode(const QString &code) const
{
    AccountClipboard::copy(code, kCodeCopied);
}

} // namespace lv
