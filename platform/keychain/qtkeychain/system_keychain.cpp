#include "system_keychain.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

#include <memory>

namespace {

constexpr int jobTimeoutMs = 60'000;

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// Starts a self-deleting job and waits for it. On a timeout the job is left to finish
// and delete itself; nothing it touches afterwards belongs to this call.
JobOutcome run(QKeychain::Job *job)
{
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, waiting](QKeychain::Job *done) {
        outcome->finished = true;
        outcome->error = done->error();
        if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            outcome->data = reader->binaryData();
        if (waiting)
            waiting->quit();
    });
    QTimer::singleShot(jobTimeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *outcome;
}

} // namespace

Keychain::Result SystemKeychain::read(const QString &service, const QString &account)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    const JobOutcome outcome = run(job);
    switch (outcome.error) {
    case QKeychain::NoError:
        return {Outcome::Ok, 0, outcome.data};
    case QKeychain::EntryNotFound:
        return {Outcome::NotFound, outcome.error, {}};
    default:
        return {Outcome::Failed, outcome.error, {}};
    }
}

Keychain::Result SystemKeychain::add(const QString &service, const QString &account, const QByteArray &secret)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setBinaryData(secret);
    const JobOutcome outcome = run(job);
    if (outcome.error == QKeychain::NoError)
        return {Outcome::Ok, 0, {}};
    return {Outcome::Failed, outcome.error, {}};
}

bool SystemKeychain::serviceReachable()
{
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    return true;
#else
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QStringList providers{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
        QStringLiteral("org.kde.kwalletd5")};
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    for (const QString &name : providers) {
        if (bus.interface()->isServiceRegistered(name).value() || activatable.contains(name))
            return true;
    }
    return false;
#endif
}
