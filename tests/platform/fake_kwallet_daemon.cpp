/*
 * Implements the fake wallet daemon. The constructor opens a private session-bus connection,
 * starts a worker thread and moves the object onto it. It then exports every slot at
 * /modules/<last part of the service name> and claims the service, so D-Bus calls are served on
 * the worker thread while the test's thread blocks waiting for them. The test-side setters and
 * getters share the folders, entries, openedBy set and flags with the D-Bus slots under one mutex.
 * open() can park calls while opening is held, and release() answers the parked calls with
 * `handle`.
 */
#include "fake_kwallet_daemon.h"

namespace {

QDBusConnection ownConnection()
{
    // connectToBus returns the existing connection when a name is reused, so the counter gives
    // each daemon a distinct name and therefore a connection of its own.
    static int made = 0;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-kwallet-%1").arg(++made));
}

} // namespace

FakeKWalletDaemon::FakeKWalletDaemon(const QString &service) : m_bus(ownConnection()), m_service(service)
{
    m_thread.setObjectName(QStringLiteral("fake kwalletd"));
    m_thread.start();
    moveToThread(&m_thread);
    // For the default service "org.kde.kwalletd5" the object path is "/modules/kwalletd5".
    const QString path = QStringLiteral("/modules/") + service.section(u'.', -1);
    m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots);
    m_bus.registerService(service);
}

FakeKWalletDaemon::~FakeKWalletDaemon()
{
    // The service is given up and the connection closed first, so no new call arrives for the
    // thread that is then stopped and joined.
    m_bus.unregisterService(m_service);
    QDBusConnection::disconnectFromBus(m_bus.name());
    m_thread.quit();
    m_thread.wait();
}

void FakeKWalletDaemon::setEntry(const QString &folder, const QString &key, Entry entry)
{
    const std::lock_guard lock(m_mutex);
    m_folders.insert(folder);
    // QMap::insert replaces an existing entry for the same folder and key.
    m_entries.insert({folder, key}, std::move(entry));
}

FakeKWalletDaemon::Entry FakeKWalletDaemon::entry(const QString &folder, const QString &key) const
{
    const std::lock_guard lock(m_mutex);
    return find(folder, key);
}

// Takes no lock: every caller already holds m_mutex. A missing entry gives a default Entry, of
// type Unknown with an empty value.
FakeKWalletDaemon::Entry FakeKWalletDaemon::find(const QString &folder, const QString &key) const
{
    return m_entries.value({folder, key});
}

QSet<QString> FakeKWalletDaemon::openedBy() const
{
    const std::lock_guard lock(m_mutex);
    return m_openedBy;
}

void FakeKWalletDaemon::setRefusing(bool refusing)
{
    const std::lock_guard lock(m_mutex);
    m_refusing = refusing;
}

void FakeKWalletDaemon::holdOpening()
{
    const std::lock_guard lock(m_mutex);
    m_holding = true;
}

void FakeKWalletDaemon::release()
{
    const std::lock_guard lock(m_mutex);
    m_holding = false;
    for (const QDBusMessage &call : std::as_const(m_held))
        m_bus.send(call.createReply(handle));
    m_held.clear();
}

QString FakeKWalletDaemon::networkWallet()
{
    return walletName;
}

int FakeKWalletDaemon::open(const QString &wallet, qlonglong, const QString &appId)
{
    const std::lock_guard lock(m_mutex);
    // A call for another wallet is refused before its application id is recorded.
    if (wallet != walletName)
        return -1;
    m_openedBy.insert(appId);
    if (m_holding) {
        // The delayed reply stops QtDBus from sending the returned 0. The stored message is
        // answered later by release().
        setDelayedReply(true);
        m_held.append(message());
        return 0;
    }
    return m_refusing ? -1 : handle;
}

bool FakeKWalletDaemon::hasFolder(int, const QString &folder, const QString &)
{
    const std::lock_guard lock(m_mutex);
    return m_folders.contains(folder);
}

bool FakeKWalletDaemon::createFolder(int, const QString &folder, const QString &)
{
    const std::lock_guard lock(m_mutex);
    m_folders.insert(folder);
    return true;
}

int FakeKWalletDaemon::entryType(int, const QString &folder, const QString &key, const QString &)
{
    const std::lock_guard lock(m_mutex);
    // An unknown folder or key reports type Unknown, which is 0.
    return find(folder, key).type;
}

QByteArray FakeKWalletDaemon::readEntry(int, const QString &folder, const QString &key, const QString &)
{
    const std::lock_guard lock(m_mutex);
    return find(folder, key).value;
}

QString FakeKWalletDaemon::readPassword(int, const QString &folder, const QString &key, const QString &)
{
    const std::lock_guard lock(m_mutex);
    const Entry found = find(folder, key);
    // A Stream entry, or a missing one, reads back as an empty password.
    return found.type == Password ? QString::fromUtf8(found.value) : QString();
}

int FakeKWalletDaemon::writeEntry(
    int, const QString &folder, const QString &key, const QByteArray &value, const QString &)
{
    const std::lock_guard lock(m_mutex);
    m_folders.insert(folder); // the daemon makes a missing folder
    // Anything written through writeEntry is stored as a Stream entry, whatever its contents.
    m_entries.insert({folder, key}, {Stream, value});
    return 0;
}

int FakeKWalletDaemon::writePassword(
    int, const QString &folder, const QString &key, const QString &value, const QString &)
{
    const std::lock_guard lock(m_mutex);
    m_folders.insert(folder);
    m_entries.insert({folder, key}, {Password, value.toUtf8()});
    return 0;
}

int FakeKWalletDaemon::removeEntry(int, const QString &folder, const QString &key, const QString &)
{
    // Removing never touches m_folders, so a folder stays even after its last entry is gone.
    const std::lock_guard lock(m_mutex);
    // The daemon answers an entry that is not there with an error code.
    return m_entries.remove({folder, key}) > 0 ? 0 : -3;
}
