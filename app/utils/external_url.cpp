/*
 * Passes a link to one process-wide opener function, which setOpener can swap, after checking that
 * it is a web address.
 */
#include "utils/external_url.h"

#include <QDebug>
#include <QDesktopServices>

namespace lv {

namespace {

bool systemOpener(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

ExternalUrl::Opener &opener()
{
    static ExternalUrl::Opener open = systemOpener;
    return open;
}

} // namespace

ExternalUrl &ExternalUrl::instance()
{
    static ExternalUrl *urls = new ExternalUrl;
    return *urls;
}

ExternalUrl *ExternalUrl::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could delete the shared object.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

bool ExternalUrl::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool ExternalUrl::open(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!isAllowed(url)) {
        qDebug().noquote() << QStringLiteral("Ignored a link that is not http(s): ") + text.left(200);
        return false;
    }
    return opener()(url);
}

void ExternalUrl::setOpener(Opener open)
{
    // Calling an empty std::function throws, so an empty one becomes the system opener.
    opener() = open ? std::move(open) : Opener(systemOpener);
}

} // namespace lv
