/*
 * Keeps one list folder's parsed items between refreshes. Each file is identified by a stamp of
 * inode, size, modification and change time. Only files whose stamp differs from the cached one
 * are read and parsed again, on all cores. The cache is then rebuilt from the files present now,
 * and the entries come out in file name order.
 */
#include "platform/reminders/vdir/list_cache.h"

#include "platform/reminders/vdir/item_files.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace zaz::vdir {

namespace {

qint64 nanoseconds(const timespec &time)
{
    // A time of 1 s and 500,000,000 ns becomes 1,500,000,000.
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

ListEntry skippedEntry(const QString &fileName, SkipReason reason)
{
    ListEntry entry;
    entry.fileName = fileName;
    entry.reason = reason;
    return entry;
}

ListEntry readEntry(int folderFd, const QString &fileName, qint64 size)
{
    const std::optional<QByteArray> bytes = readItemFile(folderFd, fileName, size);
    if (!bytes)
        return skippedEntry(fileName, SkipReason::Unreadable);
    const IcalDocument document = readIcalDocument(*bytes);
    // The document's reason is kept even when it was read. An item is attached only when the
    // document is a to-do.
    ListEntry entry = skippedEntry(fileName, document.reason);
    entry.kind = document.kind;
    if (document.kind == IcalDocument::Kind::Todo)
        entry.item = readTodoItem(document);
    return entry;
}

} // namespace

std::optional<QString> ListCache::refresh(const QString &folder)
{
    // Entries are cleared first, so a folder that cannot be opened leaves none. Dropping the cache
    // as well makes the next successful refresh parse every file again.
    m_entries.clear();
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        const QString failure = folder + QStringLiteral(": ") + qt_error_string(errno);
        m_cache.clear();
        return failure;
    }
    const int folderFd = ::dirfd(dir);

    struct Found {
        QString fileName;
        Stamp stamp;
        bool known = false;
    };
    std::vector<Found> found;
    // Links and unknown types pass this filter because fstatat with flags 0 follows links. A link
    // to a regular file is kept, stamped with its target's values.
    while (const dirent *child = ::readdir(dir)) {
        const QString fileName = QFile::decodeName(child->d_name);
        if (!isItemFileName(fileName) ||
            (child->d_type != DT_REG && child->d_type != DT_LNK && child->d_type != DT_UNKNOWN))
            continue;
        struct stat status = {};
        if (::fstatat(folderFd, child->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))
            continue;
        const Stamp stamp{
            quint64(status.st_ino), qint64(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
        const auto cached = m_cache.constFind(fileName);
        found.push_back({fileName, stamp, cached != m_cache.cend() && cached->stamp == stamp});
    }
    // readdir gives no particular order, so sorting makes both the entries and the parsing order
    // stable.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.fileName < b.fileName; });

    // Parse what is new or changed on every core: the first look at a large list is
    // dominated by libical.
    struct Reading {
        const Found *file;
        ListEntry entry;
    };
    // The readings point into `found`, which is not changed after this point, so the pointers stay
    // valid.
    std::vector<Reading> readings;
    for (const Found &file : found) {
        if (!file.known)
            readings.push_back({&file, {}});
    }
    // blockingMap returns only after every reading is done, and each worker writes only its own
    // Reading. The directory is closed after this, so folderFd stays open while files are read
    // through it.
    QtConcurrent::blockingMap(readings, [folderFd](Reading &reading) {
        const Found &file = *reading.file;
        // The stat size decides: a file over the limit is never opened.
        reading.entry = file.stamp.size > largestItemFile ? skippedEntry(file.fileName, SkipReason::TooLarge)
                                                          : readEntry(folderFd, file.fileName, file.stamp.size);
    });
    ::closedir(dir);

    QHash<QString, Cached> cache;
    cache.reserve(qsizetype(found.size()));
    // `next` walks the readings in the same order as the unknown files in `found`, because both
    // come from the same loop over `found`.
    size_t next = 0;
    for (const Found &file : found) {
        Cached entry =
            file.known ? m_cache.value(file.fileName) : Cached{file.stamp, std::move(readings[next++].entry)};
        m_entries.push_back(entry.entry);
        cache.insert(file.fileName, std::move(entry));
    }
    // Replacing the whole cache drops the entries of files that have left the folder.
    m_cache = std::move(cache);
    return std::nullopt;
}

} // namespace zaz::vdir
