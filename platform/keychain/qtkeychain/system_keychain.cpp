#include "platform/keychain/qtkeychain/system_keychain.h"

#include <QThread>
#include <qt6keychain/keychain.h>

#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace zaz {

namespace {

constexpr std::chrono::seconds jobTimeout{60};

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// QtKeychain answers through an event loop, and runs every job of the process one after
// another from a queue that belongs to the thread of the first job. So all jobs run on
// this one thread, whose event loop turns while the caller simply waits.
class JobThread {
public:
    JobThread()
    {
        m_thread.setObjectName(QStringLiteral("keychain jobs"));
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }

    ~JobThread()
    {
        m_thread.quit();
        m_thread.wait();
    }

    // Makes a job on the thread, starts it and waits for its end or the time-out. On a
    // time-out the job is left to finish and delete itself; its answer then goes nowhere.
    JobOutcome run(std::function<QKeychain::Job *()> makeJob)
    {
        auto answer = std::make_shared<std::promise<JobOutcome>>();
        std::future<JobOutcome> outcome = answer->get_future();
        QMetaObject::invokeMethod(
            m_context,
            [makeJob = std::move(makeJob), answer] {
                QKeychain::Job *job = makeJob();
                QObject::connect(job, &QKeychain::Job::finished, [answer](QKeychain::Job *done) {
                    JobOutcome result{done->error(), {}};
                    if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(done))
                        result.data = reader->binaryData();
                    answer->set_value(std::move(result));
                });
                job->setAutoDelete(true);
                job->setInsecureFallback(false);
                job->start();
            },
            Qt::QueuedConnection);
        if (outcome.wait_for(jobTimeout) != std::future_status::ready)
            return {};
        return outcome.get();
    }

private:
    QThread m_thread;
    QObject *m_context = new QObject;
};

JobOutcome run(std::function<QKeychain::Job *()> makeJob)
{
    static JobThread thread;
    return thread.run(std::move(makeJob));
}

} // namespace

Keychain::Result SystemKeychain::read(const QString &service, const QString &account)
{
    const JobOutcome outcome = run([service, account] {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(account);
        return job;
    });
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
    const JobOutcome outcome = run([service, account, secret] {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setKey(account);
        job->setBinaryData(secret);
        return job;
    });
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

} // namespace zaz
