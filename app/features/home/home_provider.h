#pragma once

#include "core/lv/global_providers.h"
#include "features/home/widget_feed.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QQmlEngine>

#include <functional>
#include <optional>

namespace lv {

// The home feed: a WidgetFeed over the service's home endpoint, alive for the
// whole run. It reloads page 1 silently whenever a player page closes and when
// the tab is shown again 10 minutes or more after the last page-1 answer, and
// drops a title from the continue-watching rows once the service forgot its
// progress.
class HomeProvider : public WidgetFeed
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(HomeProvider)

public:
    // The service calls, replaceable in tests.
    struct Service
    {
        std::function<QCoro::Task<ApiResult<FeedPage>>(int page)> home;
        std::function<QCoro::Task<ApiResult<bool>>(qint64 contentId)> dismissProgress;
    };
    static constexpr qint64 kStaleAfterUs = 10LL * 60 * 1000 * 1000;

    explicit HomeProvider(QObject *parent, Service service = {}, Now now = {});
    ~HomeProvider() override;

    // After the tab's first frame and whenever it becomes visible again.
    Q_INVOKABLE void ensureLoaded();
    // The failure text, or nothing once the title is gone from the rows.
    [[nodiscard]] QCoro::Task<std::optional<QString>> dismissContinue(qint64 contentId);
    // For views: a failure comes back as continueRemovalFailed.
    Q_INVOKABLE void removeContinue(qint64 contentId);

Q_SIGNALS:
    void continueRemovalFailed(const QString &message);

protected:
    [[nodiscard]] QCoro::Task<ApiResult<FeedPage>> fetchPage(int page) override;
    void disposed() override;

private:
    Service m_service;
    QMetaObject::Connection m_playbackClosed;
};

// The rows without the titles of `contentId` in their continue-watching rows;
// such a row left empty goes.
QList<HomeWidget> withoutContinueItem(const QList<HomeWidget> &rows, qint64 contentId);

} // namespace lv
