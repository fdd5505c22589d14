#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QThread>

#include <mutex>

// KDE's wallet daemon as far as keychains use it, on a connection and a thread of its
// own, so that it answers while the test's thread waits for a call. It keeps one network
// wallet in memory and remembers which application ids opened it.
class FakeKWalletDaemon : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWallet")
public:
    enum EntryType { Unknown = 0, Password = 1, Stream = 2, Map = 3 };
    struct Entry {
        int type = Unknown;
        QByteArray value;
    };
    static constexpr int handle = 7;
    static inline const QString walletName = QStringLiteral("Network wallet of the test");

    // Registers as `service` (org.kde.kwalletd5 by default) at the matching path.
    explicit FakeKWalletDaemon(const QString &service = QStringLiteral("org.kde.kwalletd5"));
    ~FakeKWalletDaemon() override;

    void setEntry(const QString &folder, const QString &key, Entry entry);
    Entry entry(const QString &folder, const QString &key) const;
    QSet<QString> openedBy() const;
    // A refused wallet answers open() with -1.
    void setRefusing(bool refusing);
    // While held, open() answers only when released, as when the wallet asks for its
    // password.
    void holdOpening();
    void release();

public slots:
    QString networkWallet();
    int open(const QString &wallet, qlonglong windowId, const QString &appId);
    bool hasFolder(int handle, const QString &folder, const QString &appId);
    bool createFolder(int handle, const QString &folder, const QString &appId);
    int entryType(int handle, const QString &folder, const QString &key, const QString &appId);
    QByteArray readEntry(int handle, const QString &folder, const QString &key, const QString &appId);
    QString readPassword(int handle, const QString &folder, const QString &key, const QString &appId);
    int writeEntry(
        int handle, const QString &folder, const QString &key, const QByteArray &value, const QString &appId);
    int writePassword(
        int handle, const QString &folder, const QString &key, const QString &value, const QString &appId);
    int removeEntry(int handle, const QString &folder, const QString &key, const QString &appId);

private:
    Entry find(const QString &folder, const QString &key) const;

    QThread m_thread;
    QDBusConnection m_bus;
    QString m_service;
    mutable std::mutex m_mutex;
    QSet<QString> m_folders;
    QMap<std::pair<QString, QString>, Entry> m_entries;
    QSet<QString> m_openedBy;
    bool m_refusing = false;
    bool m_holding = false;
    QList<QDBusMessage> m_held;
};
