#include "reminders/vdir/list_cache.h"

#include "reminders/ical/ical_limits.h"
#include "reminders/vdir/item_files.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace zaz::vdir {

namespace {

// The cores that read a list together; unlike the application's shared pool, their
// threads end soon after a reading.
QThreadPool *readingThreads()
{
    struct ReadingThreads : QThreadPool {
        ReadingThreads() { setExpiryTimeout(readingThreadExpiryMs); }
    };
    static ReadingThreads pool;
    return &pool;
}

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

ListEntry skippedEntry(const QString &fileName, SkipReason reason)
{
    ListEntry entry;
    entry.fileName = fileName;
    entry.reason = reason;
    return entry;
}

ListEntry readEntry(int folderFd, const QString &fileName)
{
    const std::optional<QByteArray> bytes = readItemFile(folderFd, fileName);
    if (!bytes)
        return skippedEntry(fileName, SkipReason::Unreadable);
    const ical::IcalDocument document = ical::readIcalDocument(*bytes);
    ListEntry entry = skippedEntry(fileName, document.reason);
    entry.kind = document.kind;
    if (document.kind == ical::IcalDocument::Kind::Todo)
        entry.item = ical::readTodoItem(document);
    return entry;
}

} // namespace

ListCache::Refresh ListCache::refresh(const QString &folder, std::stop_token stop)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        Refresh result{folder + QStringLiteral(": ") + qt_error_string(errno), !m_entries.empty()};
        m_known.clear();
        m_entries.clear();
        return result;
    }
    const int folderFd = ::dirfd(dir);

    struct Found {
        QByteArray name;
        Stamp stamp;
        bool regular = false;
        bool known = false;
    };
    std::vector<Found> found;
    while (const dirent *child = ::readdir(dir)) {
        const QByteArrayView name(child->d_name);
        if (name.startsWith('.') || !name.endsWith(".ics") ||
            (child->d_type != DT_REG && child->d_type != DT_LNK && child->d_type != DT_UNKNOWN))
            continue;
        found.push_back({name.toByteArray(), {}, false, false});
    }
    // Looking at each file is most of the cost of an unchanged list: spread it over the
    // cores, as the system call itself is slow on some machines.
    QtConcurrent::blockingMap(readingThreads(), found, [folderFd](Found &file) {
        struct stat status = {};
        // A link is no item of the list, wherever it leads.
        file.regular =
            ::fstatat(folderFd, file.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
        file.stamp = {
            quint64(status.st_ino), qint64(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
    });
    std::erase_if(found, [](const Found &file) { return !file.regular; });

    bool changed = found.size() != m_entries.size();
    for (Found &file : found) {
        const auto known = m_known.constFind(file.name);
        file.known = known != m_known.cend() && known->stamp == file.stamp;
        changed = changed || !file.known;
    }
    if (!changed) {
        ::closedir(dir);
        return {};
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.name < b.name; });

    // Parse what is new or changed on every core: the first look at a large list is
    // dominated by libical.
    struct Reading {
        const Found *file;
        ListEntry entry;
    };
    std::vector<Reading> readings;
    for (const Found &file : found) {
        if (!file.known)
            readings.push_back({&file, {}});
    }
    ical::prepareIcalForThreads();
    QtConcurrent::blockingMap(readingThreads(), readings, [folderFd, &stop](Reading &reading) {
        if (stop.stop_requested())
            return;
        const Found &file = *reading.file;
        const QString fileName = QFile::decodeName(file.name);
        reading.entry = file.stamp.size > ical::IcalLimits::largestItem ? skippedEntry(fileName, SkipReason::TooLarge)
                                                                        : readEntry(folderFd, fileName);
    });
    ::closedir(dir);
    // Stopped half-way: what was read is not remembered, as if nothing had been.
    if (stop.stop_requested())
        return {folder + QStringLiteral(": reading stopped"), false};

    std::vector<ListEntry> entries;
    entries.reserve(found.size());
    QHash<QByteArray, Known> known;
    known.reserve(qsizetype(found.size()));
    auto reading = readings.begin();
    for (const Found &file : found) {
        known.insert(file.name, {file.stamp, entries.size()});
        entries.push_back(
            file.known ? std::move(m_entries[m_known.value(file.name).index]) : std::move((reading++)->entry));
    }
    m_known = std::move(known);
    m_entries = std::move(entries);
    return {std::nullopt, true};
}

} // namespace zaz::vdir
