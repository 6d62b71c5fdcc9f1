#pragma once

#include "media_samples.h"
#include "test_pki.h"
#include "test_service.h"

#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <memory>

namespace lv::test {

// The test service serving the sample clips over HTTPS on one Normal base,
// with one more place per fault. It answers on a thread of its own, like a
// server elsewhere, so a test that waits or renders does not slow it down.
// Certificates and clips are made once per process.
struct MediaRig
{
    // The players' network time-out against the rig: on a loaded machine a
    // read of its answer can take longer than a short time-out would allow,
    // which only a test of a stall wants.
    static constexpr int kNetworkTimeoutSeconds = 15;

    MediaRig()
    {
        static QTemporaryDir pkiDir;
        static testservice::TestPki pki(pkiDir.path());
        static const bool pkiReady = pki.prepare();
        if (!pkiReady)
            qFatal("test PKI: %s", qPrintable(pki.error()));
        static testservice::MediaSamples samples(QStringLiteral(LV_MEDIA_CACHE_DIR));
        static const bool samplesReady = samples.prepare();
        if (!samplesReady)
            qFatal("sample media: %s", qPrintable(samples.error()));
        this->pki = &pki;
        this->samples = &samples;
        m_thread.start();
        m_context.moveToThread(&m_thread);
        onService([this] {
            service = std::make_unique<testservice::TestService>(*this->pki);
            base = service->openBase();
        });
        clip360 = addMedia(QStringLiteral("/media/clip-360.mp4"), samples.clip360(), "video/mp4");
        clip720 = addMedia(QStringLiteral("/media/clip-720.mp4"), samples.clip720(), "video/mp4");
    }

    ~MediaRig()
    {
        onService([this] { service.reset(); });
        m_thread.quit();
        m_thread.wait();
    }

    // Runs on the service's thread and waits for it.
    template<typename Function>
    void onService(Function function)
    {
        QMetaObject::invokeMethod(&m_context, function, Qt::BlockingQueuedConnection);
    }

    QUrl addMedia(const QString &path, const QString &file, const QByteArray &contentType)
    {
        QUrl url;
        onService([&] { url = service->addMedia(base, path, file, contentType); });
        return url;
    }

    // A further place serving the 360p clip with a fault.
    QUrl faulty(testservice::MediaFault fault, const QString &name)
    {
        const QUrl url = addMedia(QStringLiteral("/media/") + name + QStringLiteral(".mp4"), samples->clip360(), "video/mp4");
        onService([&] { service->media().setFault(url, fault); });
        return url;
    }

    testservice::MediaStats stats(const QUrl &place)
    {
        testservice::MediaStats stats;
        onService([&] { stats = service->media().stats(place); });
        return stats;
    }

    QString caFile() const { return pki->caPemPath(); }

    testservice::TestPki *pki = nullptr;
    testservice::MediaSamples *samples = nullptr;

private:
    QThread m_thread;
    QObject m_context;

public:
    std::unique_ptr<testservice::TestService> service; // lives on the service's thread
    int base = -1;
    QUrl clip360, clip720;
};

} // namespace lv::test
