#pragma once

#include "services/root_navigator.h"
#include "services/startup_service.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include <memory>

namespace lv {

class CancelToken;

// The splash screen's state: the start-up checks, the notice and update cards,
// the installer download, and the hand-over once the logo has played.
class SplashState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool updateShown READ updateShown NOTIFY changed)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY changed)
    Q_PROPERTY(int noticeGlyph READ noticeGlyph NOTIFY changed)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY changed)
    Q_PROPERTY(QString noticeMessage READ noticeMessage NOTIFY changed)
    Q_PROPERTY(bool noticeRetry READ noticeRetry NOTIFY changed)
    Q_PROPERTY(QString updateMessage READ updateMessage NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY changed)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY changed)

public:
    explicit SplashState(QObject *parent = nullptr);
    ~SplashState() override;

    // Runs the checks (the screen calls it once it is shown).
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void logoFinished();
    Q_INVOKABLE void startDownloadAndInstall();

    bool updateShown() const { return m_updateShown; }
    bool hasNotice() const { return m_notice.has_value(); }
    int noticeGlyph() const { return m_notice ? m_notice->glyph : 0; }
    QString noticeTitle() const { return m_notice ? m_notice->title : QString(); }
    QString noticeMessage() const { return m_notice ? m_notice->message : QString(); }
    bool noticeRetry() const { return m_notice && m_notice->retry; }
    QString updateMessage() const;
    bool downloading() const { return m_downloading; }
    double progress() const { return m_progress; }
    QString progressText() const;
    QString currentVersion() const { return m_currentVersion; }
    QString latestVersion() const { return m_latestVersion; }

    // The checks to run; tests replace them.
    using Checks = std::function<QCoro::Task<StartupResult>(bool retry)>;
    void setChecks(Checks checks) { m_checks = std::move(checks); }
    // Whether the user is signed in, once the ready path asks.
    using SignInCheck = std::function<QCoro::Task<bool>()>;
    void setSignInCheck(SignInCheck check) { m_signInCheck = std::move(check); }

Q_SIGNALS:
    void changed();
    // Replace the splash by the main shell or the sign-in screen.
    void proceed(lv::RootNavigator::Screen screen);
    void installerError(const QString &text);
    void logoDone();

private:
    struct Notice
    {
        int glyph;
        QString title;
        QString message;
        bool retry;
    };

    [[nodiscard]] QCoro::Task<> initializeApp(bool retry);
    [[nodiscard]] QCoro::Task<> downloadAndInstall();
    void notify() { Q_EMIT changed(); }

    bool m_updateShown = false;
    std::optional<Notice> m_notice;
    QVariantMap m_updateInfo;
    bool m_downloading = false;
    double m_progress = 0;
    QString m_currentVersion = QStringLiteral("...");
    QString m_latestVersion = QStringLiteral("...");
    bool m_logoFinished = false;
    bool m_started = false;
    std::shared_ptr<CancelToken> m_cancel;
    Checks m_checks;
    SignInCheck m_signInCheck;
};

} // namespace lv
