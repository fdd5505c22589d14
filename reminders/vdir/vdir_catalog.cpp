/*
 * Keeps reminders in a vdir-style store: a root folder whose plain-named subfolders are lists,
 * each holding one iCalendar file per item and optionally a displayname file. Each list is read
 * through a ListCache kept under its folder name in m_lists, and fetch gathers the open to-dos of
 * every list into m_open, rebuilding it only when a list's entries or the set of lists changed.
 * Writes either create a new item file or, for a stored item, only mark it completed, keeping the
 * old text as an ItemRevision that restore can put back. Once m_stop is requested, fetch reads
 * nothing and list refreshes leave their entries as they were.
 */
#include "reminders/vdir/vdir_catalog.h"

#include "platform/user_folders.h"
#include "reminders/ical/todo_recurrence.h"
#include "reminders/ical/todo_text.h"
#include "reminders/vdir/item_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zaz::vdir {

// The title written into the displayname file of the list made when the store has no list at all.
const QString VdirCatalog::newListTitle = QStringLiteral("リマインダー");

namespace {

const QString displayNameFile = QStringLiteral("displayname");

QString describeError(const QString &path, int error)
{
    return path + QStringLiteral(": ") + qt_error_string(error);
}

// Opens the folder only so that the file is read relative to it, under readItemFile's rules:
// symbolic links are not followed, only regular files within the size limit are read. Gives none
// when the folder cannot be opened.
std::optional<QByteArray> readFileIn(const QString &folder, const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes = readItemFile(fd, fileName);
    ::close(fd);
    return bytes;
}

// A list's name as its displayname file gives it: the first line, without control
// characters; none when the file is absent or says nothing.
QString displayNameIn(const QString &folder)
{
    const std::optional<QByteArray> bytes = readFileIn(folder, displayNameFile);
    if (!bytes)
        return {};
    // Looks at no more than the first 1024 bytes and keeps only what comes before the first
    // newline, so "Work\nold" gives "Work".
    QString name = QString::fromUtf8(bytes->first(qMin<qsizetype>(bytes->size(), 1024))).section(u'\n', 0, 0);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return name.trimmed();
}

// stat follows symbolic links, so a link to a folder counts as a directory.
bool isDirectory(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

VdirCatalog::VdirCatalog(QString root) : m_root(std::move(root))
{
}

// `failure` must point to a string. It is set only when no root is set or the root exists but
// cannot be opened; otherwise it is left untouched. The result is sorted by name and leaves out
// hidden names and anything that is not a directory.
QList<VdirCatalog::ListFolder> VdirCatalog::listFolders(QString *failure) const
{
    QList<ListFolder> folders;
    // Without a home folder there is no store folder: nothing is read or made, least of
    // all lists at the top of the file system.
    if (m_root.isEmpty()) {
        *failure = QStringLiteral("no folder for the reminders");
        return folders;
    }
    DIR *dir = ::opendir(QFile::encodeName(m_root).constData());
    if (!dir) {
        // No store folder yet is an empty store.
        if (errno != ENOENT)
            *failure = describeError(m_root, errno);
        return folders;
    }
    while (const dirent *child = ::readdir(dir)) {
        const QString name = QFile::decodeName(child->d_name);
        // The path is built first because isDirectory needs it.
        const ListFolder folder{name, m_root + u'/' + name};
        if (isListName(name) && isDirectory(folder.path))
            folders.append(folder);
    }
    ::closedir(dir);
    std::sort(folders.begin(), folders.end(), [](const ListFolder &a, const ListFolder &b) { return a.name < b.name; });
    return folders;
}

ReminderList VdirCatalog::describe(const ListFolder &folder) const
{
    const QString title = displayNameIn(folder.path);
    // A folder "work" without a displayname file, or with an empty one, is titled "work".
    return {folder.name, title.isEmpty() ? folder.name : title, folder.path};
}

ListCache::Refresh VdirCatalog::refresh(const ListFolder &folder)
{
    // The [] operator makes an empty cache on a list's first use, so that first refresh reads
    // every file. Any change marks the open items for rebuilding.
    ListCache::Refresh refreshed = m_lists[folder.name].refresh(folder.path, m_stop.get_token());
    m_openStale = m_openStale || refreshed.changed;
    return refreshed;
}

ReminderFetch VdirCatalog::fetch(const std::optional<DueWindow> &window)
{
    ReminderFetch result;
    if (m_stop.stop_requested()) {
        result.failure = QStringLiteral("reading stopped");
        return result;
    }
    // A listing failure is reported, yet the lists found so far (none) are still processed, so the
    // result is empty rather than stale.
    const QList<ListFolder> folders = listFolders(&result.failure);
    QStringList names;
    for (const ListFolder &folder : folders)
        names.append(folder.name);
    // Both lists are in name order, so a plain comparison notices any list added, removed or
    // renamed.
    if (names != m_listNames) {
        // Lists that are gone are forgotten.
        m_lists.removeIf([&](const auto &list) { return !names.contains(list.key()); });
        m_listNames = names;
        m_openStale = true;
    }
    for (const ListFolder &folder : folders) {
        // A list that cannot be listed has its cache emptied by refresh, which also counts as a
        // change when it held entries.
        if (refresh(folder).failure)
            result.skipped.append({folder.path, SkipReason::Unreadable});
    }
    if (m_openStale)
        collectOpenItems(folders);

    result.skipped += m_open.skipped;
    // With no window, every open reminder is returned, including those without a due time.
    if (!window) {
        result.reminders = m_open.reminders;
        return result;
    }
    // Both bounds are inclusive: an item due exactly at the window's end is kept. Items without a
    // due time never match a window.
    const qint64 start = window->start.toMSecsSinceEpoch();
    const qint64 end = window->end.toMSecsSinceEpoch();
    for (qsizetype i = 0; i < m_open.reminders.size(); ++i) {
        // m_open.due runs parallel to m_open.reminders, index for index.
        const std::optional<qint64> due = m_open.due[i];
        if (due && *due >= start && *due <= end)
            result.reminders.append(m_open.reminders[i]);
    }
    return result;
}

// Walks the lists in the order given and each list's files in name order, so among to-dos sharing
// a UID the first one met is kept. Skipped files are reported; done to-dos and other kinds are
// silently left out.
void VdirCatalog::collectOpenItems(const QList<ListFolder> &folders)
{
    OpenItems open;
    QSet<QString> identifiers;
    for (const ListFolder &folder : folders) {
        for (const ListEntry &entry : m_lists[folder.name].entries()) {
            if (entry.kind == ical::IcalDocument::Kind::Skipped)
                open.skipped.append({folder.path + u'/' + entry.fileName, entry.reason});
            if (entry.kind != ical::IcalDocument::Kind::Todo || entry.item.done)
                continue;
            if (identifiers.contains(entry.item.uid)) {
                // For example, if lists "a" and "b" each hold an open to-do with the same UID, the
                // one in "a" is kept and the file in "b" is reported.
                open.skipped.append({folder.path + u'/' + entry.fileName, SkipReason::DuplicateIdentifier});
                continue;
            }
            identifiers.insert(entry.item.uid);
            const std::optional<QDateTime> &due = entry.item.due;
            open.reminders.append({entry.item.uid, entry.item.title, due, folder.name, std::nullopt, entry.fileName,
                entry.item.dueIsDate, entry.item.created});
            // The due time is kept as milliseconds so that fetch compares plain numbers.
            open.due.append(due ? std::optional(due->toMSecsSinceEpoch()) : std::nullopt);
        }
    }
    m_open = std::move(open);
    m_openStale = false;
}

// Picks, in order: the list whose folder name is `preferred`; the first list by name holding any
// to-do, done or not; the first list; or else a newly made list. Gives none when the root cannot
// be listed or the new folder cannot be made.
std::optional<ReminderList> VdirCatalog::defaultList(const QString &preferred)
{
    QString failure;
    const QList<ListFolder> folders = listFolders(&failure);
    if (!failure.isEmpty())
        return std::nullopt;
    for (const ListFolder &folder : folders) {
        if (folder.name == preferred)
            return describe(folder);
    }
    for (const ListFolder &folder : folders) {
        if (refresh(folder).failure)
            continue;
        for (const ListEntry &entry : m_lists[folder.name].entries()) {
            if (entry.kind == ical::IcalDocument::Kind::Todo)
                return describe(folder);
        }
    }
    if (!folders.isEmpty())
        return describe(folders.first());

    // The root is not empty here, since listFolders reported a failure for an empty root and the
    // method returned above.
    makeRoot();
    const ListFolder folder{QString::fromLatin1(newListFolder), m_root + u'/' + QLatin1StringView(newListFolder)};
    // A mkdir that fails because the folder already exists, perhaps made meanwhile, is still
    // accepted.
    if (::mkdir(QFile::encodeName(folder.path).constData(), 0700) != 0 && !isDirectory(folder.path))
        return std::nullopt;
    // The result is ignored: an existing displayname file is kept, and without one the folder name
    // serves as the title.
    createFile(folder.path + u'/' + displayNameFile, newListTitle.toUtf8());
    return describe(folder);
}

// Gives the root first and then list paths, stopping once `most` paths are gathered. For example,
// most = 3 with five lists gives the root and the first two lists. With `most` at 1 or less, only
// the root is given.
QStringList VdirCatalog::folders(int most) const
{
    QString failure;
    const QList<ListFolder> lists = listFolders(&failure);
    if (!failure.isEmpty() || !isDirectory(m_root))
        return {};
    QStringList paths{m_root};
    for (qsizetype i = 0; i < lists.size() && paths.size() < most; ++i)
        paths.append(lists[i].path);
    return paths;
}

void VdirCatalog::makeRoot() const
{
    // Nothing is made when no root is set or something already exists at that path.
    if (m_root.isEmpty() || QFileInfo::exists(m_root))
        return;
    makePrivateFolders(m_root);
}

WriteResult VdirCatalog::write(const QList<Reminder> &reminders, const QDateTime &now)
{
    WriteResult result;
    QStringList created;
    for (const Reminder &reminder : reminders) {
        // Stops at the first failure, deletes the files this call created, and drops the revisions
        // gathered. Completions already written stay, and so does result.gone.
        if (std::optional<QString> failure = writeOne(reminder, now, created, result)) {
            for (const QString &path : std::as_const(created))
                ::unlink(QFile::encodeName(path).constData());
            result.failure = std::move(failure);
            result.revisions.clear();
            return result;
        }
    }
    return result;
}

WriteResult VdirCatalog::restore(const ItemRevision &revision)
{
    const Reminder &item = revision.before;
    // The list and file names are checked so that a revision cannot point outside the store's
    // folders.
    if (!isListName(item.list))
        return {QStringLiteral("not a list of this store: ") + item.list, {}, {}};
    if (!isItemFileName(item.storageKey))
        return {QStringLiteral("not an item of this store: ") + item.storageKey, {}, {}};
    const QString folder = m_root + u'/' + item.list;
    if (!isDirectory(folder))
        return {QStringLiteral("no such list: ") + folder, {}, {}};
    const ical::IcalDocument document = ical::readIcalDocument(revision.text);
    // The revision's text must be a to-do with the item's own UID, so another item's text is never
    // written under this name.
    if (document.kind != ical::IcalDocument::Kind::Todo || ical::readTodoItem(document).uid != item.identifier)
        return {QStringLiteral("not the item's earlier version: ") + item.identifier, {}, {}};
    const QString path = folder + u'/' + item.storageKey;
    // createFile refuses when a file of that name appears between the check and the write.
    const std::optional<QString> failure =
        QFileInfo::exists(path) ? replaceFile(path, revision.text) : createFile(path, revision.text);
    if (failure)
        return {failure, {}, {}};
    // Taken back only once the item stands again, so that a failure loses nothing.
    for (const QString &key : revision.createdKeys) {
        if (isItemFileName(key))
            ::unlink(QFile::encodeName(folder + u'/' + key).constData());
    }
    return {};
}

std::optional<QString> VdirCatalog::writeOne(
    const Reminder &reminder, const QDateTime &now, QStringList &created, WriteResult &result)
{
    // A reminder with a storage key is already stored, so at most its completion is written. One
    // without a key becomes a new file named after its UID.
    if (!isListName(reminder.list))
        return QStringLiteral("not a list of this store: ") + reminder.list;
    const ListFolder folder{reminder.list, m_root + u'/' + reminder.list};
    const bool stored = !reminder.storageKey.isEmpty();
    if (!isDirectory(folder.path)) {
        // A list deleted elsewhere took its items with it.
        if (stored && reminder.completed) {
            result.gone.append(reminder.identifier);
            return std::nullopt;
        }
        return QStringLiteral("no such list: ") + folder.path;
    }
    if (stored) {
        if (!isItemFileName(reminder.storageKey))
            return QStringLiteral("not an item of this store: ") + reminder.storageKey;
        return complete(folder, reminder.storageKey, reminder, now, created, result);
    }
    const QString fileName = itemFileName(reminder.identifier);
    const QString path = folder.path + u'/' + fileName;
    if (!QFileInfo::exists(path)) {
        std::optional<QString> failure = createFile(path, ical::newTodoText(reminder, now));
        if (!failure) {
            created.append(path);
            return std::nullopt;
        }
        // The create failed, but a file of that name now exists, made between the check and the
        // create, so the code goes on as if the item was saved before.
        if (!QFileInfo::exists(path))
            return failure;
    }
    // Saved before, by a save whose answer did not arrive: only the completion can be left.
    return complete(folder, fileName, reminder, now, created, result);
}

std::optional<QString> VdirCatalog::complete(const ListFolder &folder, QString fileName, const Reminder &reminder,
    const QDateTime &now, QStringList &created, WriteResult &result)
{
    // Nothing but the completion is ever written back into a stored item.
    if (!reminder.completed)
        return std::nullopt;
    std::optional<QByteArray> bytes = readFileIn(folder.path, fileName);
    ical::IcalDocument document = bytes ? ical::readIcalDocument(*bytes) : ical::IcalDocument{};
    const bool sameItem =
        document.kind == ical::IcalDocument::Kind::Todo && ical::readTodoItem(document).uid == reminder.identifier;
    // The item is searched for by UID when its file is gone or now holds another to-do. A file
    // that reads but is not a sound to-do is not searched for; it fails below.
    if (!sameItem && (!bytes || document.kind == ical::IcalDocument::Kind::Todo)) {
        // Gone or replaced since it was read, perhaps renamed by a sync program.
        const std::optional<QString> found = findItem(folder, reminder.identifier);
        // Missing from the whole list: reported as gone rather than as a failure.
        if (!found) {
            result.gone.append(reminder.identifier);
            return std::nullopt;
        }
        fileName = *found;
        bytes = readFileIn(folder.path, fileName);
        document = bytes ? ical::readIcalDocument(*bytes) : ical::IcalDocument{};
    }
    const QString path = folder.path + u'/' + fileName;
    if (!bytes)
        return QStringLiteral("cannot read ") + path;
    if (document.kind != ical::IcalDocument::Kind::Todo)
        return QStringLiteral("not a sound to-do item, left as it is: ") + path;
    // Completed elsewhere meanwhile: that completion stands.
    if (ical::readTodoItem(document).done)
        return std::nullopt;
    const std::optional<QByteArray> text = ical::completedTodoText(*bytes, *reminder.completed, now);
    if (!text)
        return QStringLiteral("cannot mark completed: ") + path;

    // The rest of a repeating item's series goes on as a new item, written first so that
    // a failure leaves the series as it was.
    const QString nextUid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const ical::NextOccurrence next = ical::nextOccurrence(document, nextUid, now);
    // Nothing is written when the series cannot be followed.
    if (next.kind == ical::NextOccurrence::Kind::Unknown)
        return QStringLiteral("cannot tell the next occurrence of a repeating item, left as it is: ") + path;
    // The revision holds the original bytes, the reminder uncompleted, and the file name actually
    // used, which may differ from the stored key after findItem.
    ItemRevision revision{reminder, *bytes, {}};
    revision.before.completed.reset();
    revision.before.storageKey = fileName;
    if (next.kind == ical::NextOccurrence::Kind::Next) {
        // An upper-case UUID without braces is made of hex digits and hyphens, which matches the
        // plain-name pattern, so the file is named by the UID plus ".ics".
        const QString nextName = itemFileName(nextUid);
        const QString nextPath = folder.path + u'/' + nextName;
        if (std::optional<QString> failure = createFile(nextPath, next.text))
            return failure;
        // Listed in `created` so that, should any later write in the same call fail, write removes
        // this file again.
        created.append(nextPath);
        revision.createdKeys.append(nextName);
    }
    if (std::optional<QString> failure = replaceFile(path, *text))
        return failure;
    result.revisions.append(std::move(revision));
    return std::nullopt;
}

// Rereads the list first, so a file renamed since the last read is still found. It gives the first
// matching to-do in file name order.
std::optional<QString> VdirCatalog::findItem(const ListFolder &folder, const QString &uid)
{
    if (refresh(folder).failure)
        return std::nullopt;
    for (const ListEntry &entry : m_lists[folder.name].entries()) {
        if (entry.kind == ical::IcalDocument::Kind::Todo && entry.item.uid == uid)
            return entry.fileName;
    }
    return std::nullopt;
}

} // namespace zaz::vdir
