#include "platform/keychain/qtkeychain/system_keychain.h"

#include <QThread>
#include <qt6keychain/keychain.h>

#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

#include <QCoreApplication>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zaz {

namespace {

struct JobOutcome {
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// What a caller and its job share: the job's answer, or that the caller stopped waiting
// for it and how to tell it of a late one.
struct PendingJob {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<JobOutcome> outcome;
    std::function<void()> lateAnswer; // set once the caller has stopped waiting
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

    // Makes a job on the thread, starts it and waits no longer than `wait` for its end.
    // A job not done by then is left to finish and delete itself; `lateAnswer` then runs on
    // the caller's thread when it does.
    JobOutcome run(
        std::function<QKeychain::Job *()> makeJob, std::chrono::milliseconds wait, std::function<void()> lateAnswer)
    {
        auto pending = std::make_shared<PendingJob>();
        QCoreApplication *application = QCoreApplication::instance();
        QObject *caller = application && QThread::currentThread() == application->thread() ? application : nullptr;
        QMetaObject::invokeMethod(
            m_context,
            [makeJob = std::move(makeJob), pending, caller] {
                QKeychain::Job *job = makeJob();
                QObject::connect(job, &QKeychain::Job::finished, [pending, caller](QKeychain::Job *finished) {
                    JobOutcome result{true, finished->error(), {}};
                    if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
                        result.data = reader->binaryData();
                    const std::lock_guard lock(pending->mutex);
                    pending->outcome = std::move(result);
                    pending->done.notify_all();
                    if (pending->lateAnswer && caller)
                        QMetaObject::invokeMethod(caller, pending->lateAnswer, Qt::QueuedConnection);
                });
                job->setAutoDelete(true);
                job->setInsecureFallback(false);
                job->start();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(pending->mutex);
        if (!pending->done.wait_for(lock, wait, [&] { return pending->outcome.has_value(); })) {
            pending->lateAnswer = lateAnswer ? std::move(lateAnswer) : [] {};
            return {};
        }
        return *pending->outcome;
    }

private:
    QThread m_thread;
    QObject *m_context = new QObject;
};

JobOutcome run(
    std::function<QKeychain::Job *()> makeJob, std::chrono::milliseconds wait, std::function<void()> lateAnswer)
{
    static JobThread thread;
    return thread.run(std::move(makeJob), wait, std::move(lateAnswer));
}

// The reason for a failure, for the user.
QString describe(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("キーチェーンの利用が拒否されました。");
    case QKeychain::AccessDenied:
        return QStringLiteral("キーチェーンがアクセスを拒否しました（ロックされている可能性があります）。");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("キーチェーンのサービスが見つかりません。");
    case QKeychain::NotImplemented:
        return QStringLiteral("キーチェーンがこの操作に対応していません。");
    default:
        return QStringLiteral("キーチェーンが要求を拒否しました。");
    }
}

Keychain::Result unanswered()
{
    return {Keychain::Outcome::NoAnswer, QKeychain::OtherError, {}, QStringLiteral("キーチェーンが応答しません。")};
}

} // namespace

Keychain::Result SystemKeychain::read(const QString &service, const QString &account)
{
    const JobOutcome outcome = run(
        [service, account] {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(account);
            return job;
        },
        m_answerWait, m_lateAnswer);
    if (!outcome.answered)
        return unanswered();
    switch (outcome.error) {
    case QKeychain::NoError:
        return {Outcome::Ok, 0, outcome.data};
    case QKeychain::EntryNotFound:
        return {Outcome::NotFound, outcome.error, {}};
    default:
        return {Outcome::Failed, outcome.error, {}, describe(outcome.error)};
    }
}

Keychain::Result SystemKeychain::add(const QString &service, const QString &account, const QByteArray &secret)
{
    const JobOutcome outcome = run(
        [service, account, secret] {
            auto *job = new QKeychain::WritePasswordJob(service);
            job->setKey(account);
            job->setBinaryData(secret);
            return job;
        },
        m_answerWait, m_lateAnswer);
    if (!outcome.answered)
        return unanswered();
    if (outcome.error == QKeychain::NoError)
        return {Outcome::Ok, 0, {}};
    return {Outcome::Failed, outcome.error, {}, describe(outcome.error)};
}

Keychain::Result SystemKeychain::remove(const QString &service, const QString &account)
{
    const JobOutcome outcome = run(
        [service, account] {
            auto *job = new QKeychain::DeletePasswordJob(service);
            job->setKey(account);
            return job;
        },
        m_answerWait, m_lateAnswer);
    if (!outcome.answered)
        return unanswered();
    // Gone is what was asked for, whether or not it was there.
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)
        return {Outcome::Ok, 0, {}};
    return {Outcome::Failed, outcome.error, {}, describe(outcome.error)};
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
