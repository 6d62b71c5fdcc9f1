#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include <functional>
#include <type_traits>

namespace lv {

// The one way a URL from the service leaves the application: only http and
// https URLs with a host are handed to the external browser; anything else is
// ignored with a debug-log line.
class ExternalUrl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ExternalUrl &instance();
    static ExternalUrl *create(QQmlEngine *, QJSEngine *);

    static bool isAllowed(const QUrl &url);
    // True when the URL is a web page and the browser took it.
    static bool open(const QString &url);

    // The system's browser, or a stand-in that records (tests); it answers
    // whether the page opened. Empty restores the system's.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);
    // A stand-in that answers no yes or no opens every page.
    template<typename F>
        requires(!std::is_convertible_v<std::invoke_result_t<F, const QUrl &>, bool>)
    static void setOpener(F opener)
    {
        setOpener(Opener([opener](const QUrl &url) {
            opener(url);
            return true;
        }));
    }

    // From QML (social links and the like).
    Q_INVOKABLE bool openUrl(const QString &url) const { return open(url); }

private:
    ExternalUrl() = default;
};

} // namespace lv
