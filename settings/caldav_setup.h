#pragma once

#include "reminders/caldav/caldav_discovery.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace zaz {

class KeychainWorker;
class SettingsStore;

// The CalDAV account as the settings window edits it, apart from its widgets: what the
// user typed is checked, the server is asked for the account's to-do collections, and the
// user picks the one for new reminders. The address and user name are settings; the
// password goes to the keychain once the server has accepted it, and nowhere else. Every
// answer (the server's, the keychain's) arrives later on this thread.
class CalDavSetup : public QObject {
    Q_OBJECT

public:
    // The setting beside the chosen collection's address that keeps its name as the server
    // gave it, so that the choice shows by name before the server is asked again.
    static const QString collectionNameKey;

    // Looks for the to-do collections of an account; `done` is called once, later, unless
    // another look starts first. The real one asks the server (CalDavDiscovery).
    using Discover = std::function<void(
        const QString &address, const QString &userName, const QString &password, CalDavDiscovery::Done done)>;

    // All three must outlive the setup.
    CalDavSetup(SettingsStore &settings, KeychainWorker &keychain, Discover discover, QObject *parent = nullptr);

    // Why the typed address cannot be used, for the status line; empty when it can.
    static QString addressProblem(const QString &typed);

    // The account as stored; empty fields where none is.
    QString address() const;
    QString userName() const;
    // Whether an account is stored, with its collection: the reminders can live there.
    bool hasAccount() const;

    // Checks the address and user name, then asks the server with `password`, or with the
    // one in the keychain for this account when the field was left empty. Once the server
    // accepts, the password goes to the keychain, the account is stored and the reminders
    // live on the server; the password of the account it replaces leaves the keychain once
    // the settings file holds the new one. False, with the reason as the status, when what
    // was typed cannot be used; nothing is asked then. A server that sends us to another
    // one (scheme, host or port) is not followed: its address is proposed instead, and
    // used only when the user connects to it.
    bool connectAccount(const QString &address, const QString &userName, const QString &password);
    // Whether a connection is under way.
    bool busy() const { return m_busy; }

    // The to-do collections found by the last connection.
    const QList<CalDavCollection> &collections() const { return m_collections; }
    // The collection new reminders go into, as stored.
    QUrl chosenCollection() const;
    // Its name as stored; the last part of its address where none is (settings written
    // before names were kept).
    QString chosenCollectionName() const;
    // Makes the found collection at `index` the one for new reminders.
    void chooseCollection(int index);

    // Forgets the account: its settings go and its password leaves the keychain. Reminders
    // that lived on the server go back to this computer; nothing on the server changes.
    void removeAccount();

    // What the last step came to, for the status line.
    QString status() const { return m_status; }
    // Whether the status tells of something that went wrong.
    bool statusIsProblem() const { return m_statusIsProblem; }

signals:
    // The status, the collections or the stored account changed.
    void changed();
    // The reminders are to be read afresh: the account, its collection or the choice of
    // the server changed.
    void accountChanged();
    // The server asked to move to `address`, another server: the form offers it to connect
    // to, and the status says so.
    void moveProposed(const QString &address);

private:
    void discover(const QString &address, const QString &userName, const QString &password);
    void found(const QString &address, const QString &userName, const QString &password, QList<CalDavCollection> found);
    void store(const QString &address, const QString &userName, const CalDavCollection &collection);
    void storeChoice(const CalDavCollection &collection);
    void setStatus(const QString &status, bool problem);

    SettingsStore &m_settings;
    KeychainWorker &m_keychain;
    Discover m_discover;
    QList<CalDavCollection> m_collections;
    QString m_status;
    bool m_statusIsProblem = false;
    bool m_busy = false;
    // Counts connections, so that the answers of one given up are dropped.
    int m_attempt = 0;
};

} // namespace zaz
