// The local test service as a program, for running the app against it.
#include "catalogue_images.h"
#include "settings_files.h"
#include "system_endpoints.h"
#include "test_pki.h"
#include "test_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace lv::testservice;

namespace {

// Returns the exit status, so main can report a problem and stop in one statement. Messages go to
// stderr, which leaves stdout with nothing but the base URL.
int fail(const QString &message)
{
    std::fprintf(stderr, "lv_test_service: %s\n", qPrintable(message));
    return 1;
}

#ifdef Q_OS_UNIX
// Read end first, write end second. It lives at file scope because a signal handler receives only
// the signal number and has no other way to reach the pipe.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // write() may be called inside a signal handler, whereas most Qt and stdio functions may not.
    // The byte's value carries no meaning; its arrival is what wakes the notifier.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Quits the event loop on SIGTERM and SIGINT; the handler only writes to a pipe.
void quitOnSignals(QCoreApplication &app)
{
    // Without a pipe no handlers are installed, so both signals keep the disposition they had.
    if (::pipe(signalPipe) != 0)
        return;
    // The notifier fires from the event loop, so quit() runs as ordinary code and not inside the
    // handler. The application owns the notifier as its parent.
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Handlers go in last, once the pipe they write to exists.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#else
void quitOnSignals(QCoreApplication &)
{
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lv_test_service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local HTTPS stand-in of the streaming service."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port of the API base on 127.0.0.1."),
                                        QStringLiteral("N"), QStringLiteral("8443"));
    const QCommandLineOption stateOption(
        QStringLiteral("state"), QStringLiteral("Folder of the certificates (ca.pem is the trust anchor)."),
        QStringLiteral("DIR"), QDir::temp().filePath(QStringLiteral("lv-test-service")));
    const QCommandLineOption envOption(
        QStringLiteral("env"), QStringLiteral("Build-settings file whose LV_SIGNING_KEY signs requests."),
        QStringLiteral("FILE"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Hex seed of the configuration-signing key."),
                                        QStringLiteral("FILE"), defaultSeedFile());
    parser.addOptions({portOption, stateOption, envOption, seedOption});
    // Ends the process itself on --help or an unknown option.
    parser.process(app);

    bool portOk = false;
    // Text such as "abc" clears portOk. The range check also protects the later quint16 cast,
    // where 70000 would wrap to 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port == 0 || port > 65535)
        return fail(QStringLiteral("--port must be 1 to 65535"));

    // Must be prepared before the image server and the service, which both take it, and is
    // declared first so that it outlives them.
    TestPki pki(parser.value(stateOption));
    if (!pki.prepare())
        return fail(pki.error());

    QString error;
    TestServiceOptions options;
    if (parser.isSet(envOption)) {
        // A key that cannot be read stops the program instead of falling back to the empty key.
        const auto key = readSigningKey(parser.value(envOption), &error);
        if (!key)
            return fail(error);
        options.signingKey = *key;
    } else {
        std::fprintf(stderr, "lv_test_service: no --env, requests must be signed with an empty key\n");
    }
    const auto seed = readSeedFile(parser.value(seedOption), &error);
    if (!seed)
        return fail(error);
    options.configSeed = *seed;

    // The catalogue's images come from here too, so the app shows them.
    CatalogueImages images(pki);
    if (!images.isListening())
        return fail(QStringLiteral("cannot serve the catalogue's images on 127.0.0.1"));
    TestService service(pki, options);
    // A negative result means failure; otherwise it is the handle that the mirror, download and
    // URL calls below need.
    const int base = service.openBase(BaseMode::Normal, quint16(port));
    if (base < 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port));
    for (const char *path : {"/lv/app-config.json", "/mirror2/lv/app-config.json",
                             "/mirror3/lv/app-config.json"})
        service.addMirror(base, QLatin1String(path));
    // The update policy links to an installer served here, slowly enough to watch the progress.
    const QUrl installer = service.addDownload(base);
    InstallerFile file;
    // 4 MiB in 16 parts is 256 KiB each, and 16 delays of 150 ms add up to 2.4 seconds.
    file.body = sampleInstaller(4 * 1024 * 1024);
    file.parts = 16;
    file.partDelayMs = 150;
    service.downloads().set(installer, file);
    // The policy must carry the same URL the file was registered under.
    systemDesk(service)->config.downloadUrl = installer.toString();

    // Installed before the URL is printed, so a script may send SIGTERM as soon as it has read
    // that line.
    quitOnSignals(app);
    std::printf("%s\n", qPrintable(service.baseUrl(base).toString()));
    // Stdout is usually block-buffered when piped, so without the flush a waiting reader would not
    // see the URL while the loop runs.
    std::fflush(stdout);
    return app.exec();
}
