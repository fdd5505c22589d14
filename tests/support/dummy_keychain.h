#pragma once

#include "platform/keychain.h"

#include <QHash>

#include <optional>

namespace zaz {

// An in-memory keychain for tests, able to act out the failures of real ones.
class DummyKeychain : public Keychain {
public:
    // The status a locked store gives to an add.
    static constexpr int lockedAddStatus = 4;

    Result read(const QString &service, const QString &account) override;
    Result add(const QString &service, const QString &account, const QByteArray &secret) override;
    Result remove(const QString &service, const QString &account) override;
    void setAnswerWait(std::chrono::milliseconds wait) override { answerWait = wait; }
    void setLateAnswerHandler(std::function<void()> handler) override { m_lateAnswer = std::move(handler); }

    // Like a hung service: while set, every call gives NoAnswer (and an add stores
    // nothing). answerAtLast() clears it and tells the caller, as a late answer does.
    bool silent = false;
    void answerAtLast();
    std::chrono::milliseconds answerWait{};

    // Items by service and account, as stored.
    QHash<QPair<QString, QString>, QByteArray> items;
    // When set, every read fails with this status.
    std::optional<int> readFailure;
    // When set, every add fails with this status.
    std::optional<int> addFailure;
    // Like a locked keyring: reads answer NotFound even for items that exist, adds and
    // removals fail.
    bool locked = false;
    int reads = 0;
    int adds = 0;
    int removals = 0;

private:
    std::function<void()> m_lateAnswer;
};

} // namespace zaz
