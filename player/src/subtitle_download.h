#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lv {

struct SubtitleDownloadLimits
{
    int connectTimeoutMs = 15000; // until the answer's headers
    int overallTimeoutMs = 60000; // the whole download
    qint64 maxBytes = 4 * 1024 * 1024;
};

// Fetches a service's sidecar subtitle. Only http(s) URLs are fetched: a file
// path or any other scheme from the service is never read. The whole body is
// taken whatever the HTTP status; a time-out, a transport error or a body over
// the cap gives none.
class SubtitleDownload
{
public:
    explicit SubtitleDownload(SubtitleDownloadLimits limits = {});
    ~SubtitleDownload();

    void setSslConfiguration(const QSslConfiguration &tls) { m_tls = tls; }

    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> fetch(QString url);

    static bool isWebUrl(const QString &url);

private:
    SubtitleDownloadLimits m_limits;
    std::optional<QSslConfiguration> m_tls;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// What the playback controller calls to get a sidecar file's bytes.
using SubtitleFetcher = std::function<QCoro::Task<std::optional<QByteArray>>(QString url)>;

} // namespace lv
