#pragma once

#include "media_samples.h"
#include "test_pki.h"
#include "test_service.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace lv::test {

// The test service serving the sample clips over HTTPS on one Normal base,
// with one more place per fault. Certificates and clips are made once per process.
struct MediaRig
{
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
        service = std::make_unique<testservice::TestService>(pki);
        base = service->openBase();
        clip360 = service->addMedia(base, QStringLiteral("/media/clip-360.mp4"), samples.clip360(), "video/mp4");
        clip720 = service->addMedia(base, QStringLiteral("/media/clip-720.mp4"), samples.clip720(), "video/mp4");
    }

    // A further place serving the 360p clip with a fault.
    QUrl faulty(testservice::MediaFault fault, const QString &name)
    {
        const QUrl url = service->addMedia(base, QStringLiteral("/media/") + name + QStringLiteral(".mp4"),
                                           samples->clip360(), "video/mp4");
        service->media().setFault(url, fault);
        return url;
    }

    QString caFile() const { return pki->caPemPath(); }

    testservice::TestPki *pki = nullptr;
    testservice::MediaSamples *samples = nullptr;
    std::unique_ptr<testservice::TestService> service;
    int base = -1;
    QUrl clip360, clip720;
};

} // namespace lv::test
