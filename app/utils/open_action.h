#pragma once

#include "models/lv_action.h"

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace lv {

// Asked before a url action leaves for the browser; it gets the URL.
using ConfirmUrl = std::function<void(const QString &url)>;

// Where the in-app actions lead: the shell's navigation, which the composition
// root (app/main) gives.
struct ActionTargets
{
    std::function<void(qint64 contentId)> openContent;
    std::function<void(const QString &topicSlug)> openTopic;
    std::function<void(const ArchiveLink &link)> openArchive;

    static void compose(ActionTargets targets);
    static const ActionTargets &composed();
};

// Carries out a server-driven action through the shell's navigation (the
// composed targets unless others are given), or opens its URL in the browser
// (http and https only). Actions without the value their type needs do nothing.
void openAction(const LvAction &action, std::optional<ConfirmUrl> confirmUrl = std::nullopt,
                const ActionTargets *targets = nullptr);

// openAction for views, with the action in the service's JSON form.
class ServerActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ServerActions &instance();
    static ServerActions *create(QQmlEngine *, QJSEngine *);

    // `confirmUrl`, when a function, is called with the URL instead of opening it.
    Q_INVOKABLE void openAction(const QVariantMap &action, const QJSValue &confirmUrl = QJSValue());

private:
    ServerActions() = default;
};

} // namespace lv
