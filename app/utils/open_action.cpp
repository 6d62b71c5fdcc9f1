/*
 * Carries out an action by its type: the in-app types go to the callbacks in ActionTargets, and a
 * url goes to the confirm callback or the browser once ExternalUrl allows it. Views come in
 * through ServerActions, which turns JSON into an LvAction and ends in the same free function. The
 * composed targets are process-wide and start out empty, so in-app actions do nothing until
 * compose() has run.
 */
#include "utils/open_action.h"

#include "api/parse_error.h"
#include "utils/external_url.h"

#include <QDebug>
#include <QJsonObject>

namespace lv {

namespace {

ActionTargets &composedTargets()
{
    static ActionTargets targets;
    return targets;
}

} // namespace

void ActionTargets::compose(ActionTargets targets)
{
    composedTargets() = std::move(targets);
}

const ActionTargets &ActionTargets::composed()
{
    return composedTargets();
}

void openAction(const LvAction &action, std::optional<ConfirmUrl> confirmUrl, const ActionTargets *targets)
{
    const ActionTargets &to = targets ? *targets : ActionTargets::composed();
    switch (action.type) {
    case ActionType::none:
        return;
    case ActionType::content:
        // An unset target is an empty std::function, and calling one throws, so the callback is
        // checked as well as the value.
        if (action.contentId && to.openContent)
            to.openContent(*action.contentId);
        return;
    case ActionType::topic:
        if (action.topicSlug && to.openTopic)
            to.openTopic(*action.topicSlug);
        return;
    case ActionType::archive:
        if (action.archive && to.openArchive)
            to.openArchive(*action.archive);
        return;
    case ActionType::url:
        if (!action.url || action.url->isEmpty())
            return;
        // Checked before asking too: the user is never asked about a link that cannot be opened.
        if (!ExternalUrl::isAllowed(QUrl(action.url->trimmed(), QUrl::StrictMode))) {
            qDebug().noquote() << QStringLiteral("Ignored a link that is not http(s): ") + action.url->left(200);
            return;
        }
        // The optional may hold an empty function; that counts as no confirmation, and the link
        // opens at once.
        if (confirmUrl && *confirmUrl)
            (*confirmUrl)(*action.url);
        else
            ExternalUrl::open(*action.url);
        return;
    }
}

ServerActions &ServerActions::instance()
{
    static ServerActions *actions = new ServerActions;
    return *actions;
}

ServerActions *ServerActions::create(QQmlEngine *, QJSEngine *)
{
    // Without this the engine could delete an object that has to last for the whole process.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void ServerActions::openAction(const QVariantMap &json, const QJSValue &confirmUrl)
{
    LvAction action;
    try {
        action = LvAction::fromJson(QJsonObject::fromVariantMap(json));
    } catch (const ParseError &error) {
        qDebug().noquote() << QStringLiteral("Ignored an unreadable action: ") + QString::fromUtf8(error.what());
        return;
    }
    std::optional<ConfirmUrl> confirm;
    // Anything but a function, such as the default undefined, leaves confirm empty, so the link
    // opens directly.
    if (confirmUrl.isCallable()) {
        confirm = [confirmUrl](const QString &url) {
            QJSValue callback = confirmUrl;
            callback.call({QJSValue(url)});
        };
    }
    lv::openAction(action, confirm);
}

} // namespace lv
