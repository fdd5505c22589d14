#pragma once

#include "base/time_source.h"
#include "platform/keychain_worker.h"
#include "reminders/reminders_store_factory.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace zaz {

// The CalDAV account's password as the keychain gives it, read off the UI thread. A
// keychain that does not answer at all (a service that hangs, a keyring waiting behind its
// unlock prompt) is asked again after a pause that doubles each time, a few times only:
// each question may leave a call hanging in the service.
class CalDavPasswordReader : public QObject {
    Q_OBJECT

public:
    // The pause before the first question again, the longest pause, and how many times
    // it is asked again before the reader waits for the user.
    static constexpr std::chrono::seconds firstRetryDelay{30};
    static constexpr std::chrono::minutes longestRetryDelay{8};
    static constexpr int retries = 6;

    CalDavPasswordReader(KeychainWorker &keychain, TimeSource &time, QObject *parent = nullptr);
    ~CalDavPasswordReader() override;

    // What the keychain has said so far about the password kept under keychain item
    // `item`; asks it when `item` is not the one asked about last.
    CalDavPassword password(const QString &item);
    // Forgets the answer: the next password() asks again, as the password may be new.
    void forget();

    // Called when an answer about the item asked about last changes what password() gives.
    std::function<void()> onAnswer;

private:
    void read();

    KeychainWorker &m_keychain;
    std::unique_ptr<Timer> m_retry;
    QString m_item;
    CalDavPassword m_password;
    int m_retriesMade = 0;
};

} // namespace zaz
