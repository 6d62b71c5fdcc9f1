#include "features/profile/purchases_provider.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "features/profile/payment_controller.h"
#include "features/profile/payment_results.h"
#include "features/profile/purchase_view.h"
#include "features/shell/shell_provider.h"
#include "repositories/finance_repository.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

#include <QSet>
#include <QTimer>

namespace lv {

namespace {

constexpr qreal kLoadMoreWithinPx = 300;

} // namespace

PurchasesProvider::PurchasesProvider(QObject *parent) : QAbstractListModel(parent)
{
    connect(&ShellProvider::instance(), &ShellProvider::changed, this, &PurchasesProvider::updateShown);
    connect(&PaymentController::instance(), &PaymentController::results, this, &PurchasesProvider::refresh);
    updateShown();
}

PurchasesProvider::~PurchasesProvider()
{
    m_disposed = true;
}

void PurchasesProvider::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

void PurchasesProvider::updateShown()
{
    const ShellProvider &shell = ShellProvider::instance();
    const ShellSnapshot &top = shell.topPage();
    const bool shown =
        top.route == AppRoute::Home && top.sidebarMode == SidebarMode::Profile && shell.currentTabIndex() == 3;
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    if (shown)
        QTimer::singleShot(0, this, &PurchasesProvider::refresh);
}

QCoro::Task<> PurchasesProvider::refreshTask()
{
    const auto self = guardThis(this);
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_loadingMore = false;
    m_error.reset();
    m_moreError.reset();
    notify();
    std::shared_ptr<FinanceRepository> finance = Lv::read(financeRepositoryProvider);
    const ApiResult<Paged<Purchase>> result = co_await finance->purchases(1);
    if (!self || m_disposed || generation != m_generation)
        co_return;
    if (const auto *page = result.success()) {
        beginResetModel();
        m_items = page->data.items;
        endResetModel();
        m_page = 1;
        m_hasMore = !page->data.items.isEmpty() && page->data.hasMore;
    } else {
        m_error = FailureText::of(*result.failure());
    }
    m_loading = false;
    notify();
}

QCoro::Task<> PurchasesProvider::loadMoreTask()
{
    if (!m_hasMore || m_loading || m_loadingMore)
        co_return;
    const auto self = guardThis(this);
    const quint64 generation = m_generation;
    m_loadingMore = true;
    m_moreError.reset();
    notify();
    std::shared_ptr<FinanceRepository> finance = Lv::read(financeRepositoryProvider);
    const ApiResult<Paged<Purchase>> result = co_await finance->purchases(m_page + 1);
    if (!self || m_disposed || generation != m_generation)
        co_return;
    if (const auto *page = result.success()) {
        // Only the ids listed before this page count as repeats.
        QSet<qint64> listed;
        for (const Purchase &p : std::as_const(m_items))
            listed.insert(p.id);
        QList<Purchase> fresh;
        for (const Purchase &p : page->data.items)
            if (!listed.contains(p.id))
                fresh << p;
        if (!fresh.isEmpty()) {
            beginInsertRows({}, int(m_items.size()), int(m_items.size() + fresh.size()) - 1);
            m_items.append(fresh);
            endInsertRows();
        }
        ++m_page;
        if (!page->data.items.isEmpty())
            m_hasMore = page->data.hasMore;
    } else {
        m_moreError = FailureText::of(*result.failure());
    }
    m_loadingMore = false;
    notify();
}

void PurchasesProvider::refresh()
{
    fireAndForget(refreshTask(), QStringLiteral("purchases refresh"));
}

void PurchasesProvider::loadMore()
{
    fireAndForget(loadMoreTask(), QStringLiteral("purchases load more"));
}

void PurchasesProvider::scrolledTo(qreal distanceToEnd)
{
    if (qMax<qreal>(0, distanceToEnd) < kLoadMoreWithinPx)
        loadMore();
}

void PurchasesProvider::copyOrderCode(const QString &code) const
{
    AccountClipboard::copy(code, kCodeCopied);
}

int PurchasesProvider::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PurchasesProvider::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Purchase &p = m_items.at(index.row());
    switch (role) {
    case PurchaseRole: return QVariant::fromValue(PurchaseView(p));
    case StatusRole: return int(p.status);
    case OrderCodeRole: return p.orderCode;
    default: return {};
    }
}

QHash<int, QByteArray> PurchasesProvider::roleNames() const
{
    return {{PurchaseRole, "purchase"}, {StatusRole, "status"}, {OrderCodeRole, "orderCode"}};
}

} // namespace lv
