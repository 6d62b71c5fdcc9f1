#include "device_limit_dialog.h"

#include "services/root_navigator.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>

namespace lv {

DeviceLimitChoice::DeviceLimitChoice(SessionLimit limit, QObject *parent)
    : QAbstractListModel(parent), m_limit(std::move(limit))
{
}

int DeviceLimitChoice::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DeviceLimitChoice::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const UserSession &session = m_limit.sessions.at(index.row());
    switch (role) {
    case SessionIdRole: return session.id;
    case TitleRole: return titleOf(session);
    case SubtitleRole: return subtitleOf(session);
    }
    return {};
}

QHash<int, QByteArray> DeviceLimitChoice::roleNames() const
{
    return {{SessionIdRole, "sessionId"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}};
}

QString DeviceLimitChoice::titleOf(const UserSession &session)
{
    for (const std::optional<QString> &text : {session.device.name, session.device.model, session.device.platform})
        if (text && !text->isEmpty())
            return *text;
    return QStringLiteral("دستگاه ناشناس");
}

QString DeviceLimitChoice::subtitleOf(const UserSession &session)
{
    QStringList parts;
    if (session.device.platform && !session.device.platform->isEmpty())
        parts << *session.device.platform;
    if (session.lastSeenJalali && !session.lastSeenJalali->isEmpty())
        parts << *session.lastSeenJalali;
    if (session.isOnline)
        parts << QStringLiteral("آنلاین");
    return parts.join(QStringLiteral(" · "));
}

void DeviceLimitChoice::choose(qint64 sessionId)
{
    if (m_done)
        return;
    m_done = true;
    m_result = sessionId;
    Q_EMIT finished();
}

void DeviceLimitChoice::cancel()
{
    if (m_done)
        return;
    m_done = true;
    Q_EMIT finished();
}

QCoro::Task<std::optional<qint64>> pickSessionToReplace(SessionLimit limit)
{
    // Over the root screen on show, and gone with it like the rest of its
    // content (a session expiry or a restart replaces it).
    RootNavigator &navigator = RootNavigator::instance();
    QQuickItem *host = navigator.currentItem();
    QQmlEngine *engine = navigator.engine();
    if (!host || !engine)
        co_return std::nullopt;
    // Owned here, not by the dialog: the dialog may go first (its screen replaced).
    auto choice = std::make_unique<DeviceLimitChoice>(std::move(limit));
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Lumivor/Account/auth/DeviceLimitDialog.qml")));
    QPointer<QObject> dialog =
        component.createWithInitialProperties({{QStringLiteral("choice"), QVariant::fromValue(choice.get())},
                                               {QStringLiteral("parent"), QVariant::fromValue(host)}},
                                              qmlContext(host));
    if (!dialog) {
        qDebug().noquote() << QStringLiteral("Device-limit dialog failed: ") + component.errorString();
        co_return std::nullopt;
    }
    dialog->setParent(host);
    QObject::connect(dialog.data(), &QObject::destroyed, choice.get(), &DeviceLimitChoice::cancel);
    // Another screen on top (the sign-in screen fading in, the player page):
    // the dialog does not stay over it while its own screen fades out.
    QObject::connect(&navigator, &RootNavigator::screensChanged, choice.get(),
                     [&navigator, host, picked = choice.get()] {
                         if (navigator.currentItem() != host)
                             picked->cancel();
                     });
    QMetaObject::invokeMethod(dialog.data(), "open");
    if (!choice->isDone())
        co_await qCoro(choice.get(), &DeviceLimitChoice::finished);
    const std::optional<qint64> result = choice->result();
    if (dialog) {
        QObject::disconnect(dialog.data(), nullptr, choice.get(), nullptr);
        QMetaObject::invokeMethod(dialog.data(), "close");
        // The dialog's rows and bindings read the choice until the dialog itself
        // is gone; we are also still inside the choice's own finished signal.
        QObject::connect(dialog.data(), &QObject::destroyed, choice.release(), &QObject::deleteLater);
        dialog->deleteLater();
    }
    co_return result;
}

} // namespace lv
