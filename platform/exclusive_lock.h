#pragma once

#include <QString>

#include <optional>

namespace zaz {

struct LockAttempt;

// An exclusive lock on a lock file, held for as long as the object lives. The system
// drops it when the process ends in any way, so a crash never leaves a stale lock; the
// lock file itself stays in place for the next holder.
class ExclusiveLock {
public:
    // Tries once, without waiting. Makes the lock file (mode 0600) if it is missing, and
    // once locked writes `holder` into it for whoever finds it busy.
    static LockAttempt tryAcquire(const QString &path, const QString &holder);

    ExclusiveLock(ExclusiveLock &&other) noexcept;
    ExclusiveLock &operator=(ExclusiveLock &&other) noexcept;
    ExclusiveLock(const ExclusiveLock &) = delete;
    ExclusiveLock &operator=(const ExclusiveLock &) = delete;
    ~ExclusiveLock();

    // Whether the lock file at `path` is still the one this lock holds. A lock file
    // removed or replaced under its holder lets the next one in on a new file, so a
    // holder checks this before each write it guards.
    bool heldAt(const QString &path) const;

private:
    explicit ExclusiveLock(int fd) : m_fd(fd) { }

    int m_fd = -1;
};

struct LockAttempt {
    enum class Outcome {
        Acquired,
        Busy,   // another holder has it
        Failed, // the lock file cannot be made or locked: `error` says why
    };
    Outcome outcome = Outcome::Failed;
    std::optional<ExclusiveLock> lock; // when acquired
    QString holder;                    // when busy: who holds it, as the holder put it
    QString error;
};

} // namespace zaz
