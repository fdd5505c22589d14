/*
 * Tests SecureStore, which keeps StoredData in one file as a box of a 12-byte nonce, the
 * AES-256-GCM ciphertext and a 16-byte tag, sealed under a 32-byte key held in a keychain. The
 * store stops saving whenever the file cannot be read, the key is missing, or another writer holds
 * the lock file. init gives each test a fresh temporary folder and DummyKeychain. run() builds a
 * Run whose store reaches that one keychain through a SharedKeychain, so several runs in one
 * process act like separate launches. Files are checked against encodeStoredData with
 * decryptIndependently, and failures by the messages that the failed signal delivers from the
 * event loop.
 */
#include "data/model.h"
#include "data/sealed_box.h"
#include "data/secure_store.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/files.h"
#include "tests/support/temporary_home.h"

#include <QtTest>

#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <optional>

using namespace zaz;

using namespace Qt::StringLiterals;

// Lets StoreAccess be a QTest data column in anythingButAMissingFileIsAFailure_data.
Q_DECLARE_METATYPE(StoreAccess)

namespace {

// Expected failure messages. The two prefixes are followed by the system's reason, and inUsePrefix
// opens the message that names the other writer.
const QString keyMissing = u"保存データの暗号鍵がキーチェーンにありません。"_s;
const QString cannotDecrypt = u"保存データを復号できません。元のファイルを保護するため保存を停止しました。"_s;
const QString saveFailedPrefix = u"保存に失敗しました。元のデータを保護するため保存を停止しました。\n"_s;
const QString cannotLockPrefix = u"保存データをロックできないため保存を停止しました。\n"_s;
const QString inUsePrefix = u"保存データは別のプログラム（"_s;

// QVERIFY and QCOMPARE return from this void helper when they fail. The test records the failure,
// but the caller keeps running.
void writeOrFail(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Opens nonce | ciphertext | tag with a direct EVP call, apart from the store's own code.
std::optional<QByteArray> decryptIndependently(const QByteArray &key, const QByteArray &file)
{
    // 28 bytes are the 12-byte nonce plus the 16-byte tag, so a shorter file cannot be a box, and
    // a file of exactly 28 bytes holds an empty plaintext.
    if (key.size() != 32 || file.size() < 28)
        return std::nullopt;
    const auto *in = reinterpret_cast<const unsigned char *>(file.constData());
    // Example: for a 100-byte file, the ciphertext is 72 bytes at offsets 12 to 83, and the tag is
    // the last 16 bytes.
    const int length = static_cast<int>(file.size() - 28);
    QByteArray tag = file.right(16);
    QByteArray plain(length, '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    int m = 0;
    // The first 12 bytes are passed as the GCM IV. The tag must be set before DecryptFinal_ex,
    // which fails on any mismatch, so a wrong key or a changed byte yields nullopt. The && chain
    // stops at the first failing step, and the context is freed either way.
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                        reinterpret_cast<const unsigned char *>(key.constData()), in) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &n, in + 12, length) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + n, &m) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? std::optional(plain) : std::nullopt;
}

// Fixed ids and timestamps, including a negative and a fractional one, so that a round trip
// through the file can be compared field by field.
StoredData sample()
{
    StoredData data;
    data.notes.append(
        Note(QUuid::fromString(u"6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab"), u"買い物: 牛乳"_s, DateTime{7.25}));
    data.todos.append(
        Todo(QUuid::fromString(u"00000000-0000-0000-0000-00000000000a"), u"old item"_s, true, DateTime{-1}));
    data.clipboard.append(
        ClipboardEntry(QUuid::fromString(u"ffffffff-eeee-dddd-cccc-bbbbbbbbbbbb"), u"copied"_s, DateTime{787000000.5}));
    return data;
}

// Only the permission bits. If stat fails, info stays zeroed and the result is 0.
mode_t modeOf(const QString &path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// The type and mode of what is at `path` itself (a link is not followed).
mode_t entryMode(const QString &path)
{
    struct stat info { };
    // Returns 0 when nothing is there, so a before-and-after comparison also catches an entry that
    // was created or removed.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

QStringList entries(const QString &folder)
{
    // Hidden entries are included so that dot-prefixed leftover files show up. Names come in the
    // QDir's default name order, which the tests compare with sorted lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// One run of the program: a store on the shared keychain and file, with a spy on its
// failure notification.
struct Run {
    // Owned by this Run and deleted in its destructor. Deleting it ends the run, which lets the
    // next writer take the lock, as oneWriterAtATime checks.
    SecureStore *store;
    std::unique_ptr<QSignalSpy> spy;

    Run(std::unique_ptr<Keychain> keychain, const QString &file, StoreAccess access = StoreAccess::ReadWrite)
        : store(new SecureStore(std::move(keychain), file, access))
    {
        // Records every failed signal of this store, each one carrying the message as its first
        // argument.
        spy = std::make_unique<QSignalSpy>(store, &SecureStore::failed);
    }
    ~Run() { delete store; }

    // The messages delivered once the event loop has run.
    QStringList delivered()
    {
        // Failure reports are queued, so the spy sees them only after pending events have run.
        // reportArrivesAfterTheCurrentAction depends on this.
        QCoreApplication::processEvents();
        QStringList messages;
        for (const QList<QVariant> &signal : std::as_const(*spy))
            messages.append(signal.first().toString());
        return messages;
    }
};

// Shares its items with another keychain, as two runs share the user's keychain.
class SharedKeychain : public Keychain {
public:
    // Forwards every call to the one DummyKeychain the test owns. Items and the reads and adds
    // counters therefore span all runs, while each Run's store still owns its own forwarder.
    explicit SharedKeychain(DummyKeychain &real) : m_real(real) { }
    Result read(const QString &s, const QString &a) override { return m_real.read(s, a); }
    Result add(const QString &s, const QString &a, const QByteArray &k) override { return m_real.add(s, a, k); }
    Result remove(const QString &s, const QString &a) override { return m_real.remove(s, a); }
    void setAnswerWait(std::chrono::milliseconds wait) override { m_real.setAnswerWait(wait); }
    void setLateAnswerHandler(std::function<void()> handler) override
    {
        m_real.setLateAnswerHandler(std::move(handler));
    }

private:
    DummyKeychain &m_real;
};

} // namespace

class TestSecureStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced in init, so items, counters and failure settings never carry over from one test to
    // the next.
    DummyKeychain m_keychain;
    // Two folders below the temporary folder, so the store must create sub/folder itself. cleanup
    // removes sub after each test.
    QString m_file;

    Run run(StoreAccess access = StoreAccess::ReadWrite)
    {
        return Run(std::make_unique<SharedKeychain>(m_keychain), m_file, access);
    }
    QString folder() const { return QFileInfo(m_file).path(); }
    // The key bytes under the store's service and account, or an empty array when there is no
    // item.
    QByteArray storedKey() const { return m_keychain.items.value({SecureStore::service(), SecureStore::account()}); }

    // A file saved by an earlier, healthy run.
    void saveEarlierRun(const StoredData &data)
    {
        // Scoped to this helper, so the earlier store is deleted, and its lock released, before
        // the test opens its own run.
        Run earlier = run();
        earlier.store->save(data);
        QVERIFY(!earlier.store->errorMessage());
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.path() + u"/sub/folder/personal-data.bin"_s;
        m_keychain = DummyKeychain();
    }

    void cleanup() { QDir(m_dir.path() + u"/sub"_s).removeRecursively(); }

    void firstSaveMakesTheKeyAndTheFile()
    {
        const StoredData data = sample();
        {
            Run first = run();
            QCOMPARE(first.store->load(), StoredData{});
            // With no file to open, a load needs no key, so the keychain is not even read.
            QCOMPARE(m_keychain.reads, 0); // loading without a file leaves the keychain alone
            QVERIFY(m_keychain.items.isEmpty());
            // Only the innermost data folder is checked. Loading has already created it with
            // owner-only access.
            QCOMPARE(modeOf(QFileInfo(m_file).path()), mode_t(0700));

            first.store->save(data);
            QCOMPARE(storedKey().size(), 32);
            const QByteArray file = readAll(m_file);
            const QByteArray json = *encodeStoredData(data);
            // The box is exactly the JSON plus 28 bytes of nonce and tag: no header, no padding.
            QCOMPARE(file.size(), json.size() + 28);
            QCOMPARE(decryptIndependently(storedKey(), file), json);
            QCOMPARE(modeOf(m_file), mode_t(0600));
            QVERIFY(first.delivered().isEmpty());
            // A healthy first save leaves saving open and reports nothing.
            QVERIFY(!first.store->saveLocked());
        }

        Run second = run();
        QCOMPARE(second.store->load(), data);
        QVERIFY(second.delivered().isEmpty());
    }

    void everySaveHasAFreshNonce()
    {
        Run only = run();
        only.store->save(sample());
        const QByteArray first = readAll(m_file);
        only.store->save(sample());
        const QByteArray second = readAll(m_file);
        QCOMPARE(first.size(), second.size());
        // Equal sizes but different first 12 bytes: each save draws a new nonce, even for the same
        // plaintext under the same key.
        QVERIFY(first.left(12) != second.left(12));
        QCOMPARE(decryptIndependently(storedKey(), first), decryptIndependently(storedKey(), second));
        // The key is made once and then reused.
        QCOMPARE(m_keychain.adds, 1);
    }

    void unreadableFileLocksSavingAndStaysAsItWas_data()
    {
        // Each row breaks a saved box in one way: one bit flipped in the nonce (offset 3), in the
        // ciphertext (offset 20, past the 12-byte nonce) or in the tag (the last byte); cut to 27
        // bytes; emptied; or one byte appended, which shifts where the tag is read from.
        QTest::addColumn<std::function<QByteArray(QByteArray)>>("damage");
        using Damage = std::function<QByteArray(QByteArray)>;
        QTest::newRow("nonce byte changed") << Damage([](QByteArray f) {
            f[3] = char(f[3] ^ 1);
            return f;
        });
        QTest::newRow("ciphertext byte changed") << Damage([](QByteArray f) {
            f[20] = char(f[20] ^ 0x80);
            return f;
        });
        QTest::newRow("tag byte changed") << Damage([](QByteArray f) {
            f[f.size() - 1] = char(f.back() ^ 1);
            return f;
        });
        // 27 bytes is one below the smallest possible box.
        QTest::newRow("27 bytes") << Damage([](QByteArray f) { return f.left(27); });
        QTest::newRow("empty file") << Damage([](QByteArray) { return QByteArray(); });
        QTest::newRow("one byte appended") << Damage([](QByteArray f) { return f + 'x'; });
    }
    void unreadableFileLocksSavingAndStaysAsItWas()
    {
        QFETCH(std::function<QByteArray(QByteArray)>, damage);
        saveEarlierRun(sample());
        const QByteArray damaged = damage(readAll(m_file));
        writeOrFail(m_file, damaged);

        Run later = run();
        QCOMPARE(later.store->load(), StoredData{});
        QVERIFY(later.store->saveLocked());
        QCOMPARE(later.store->errorMessage(), cannotDecrypt);

        // The model runs on a store whose load failed. update and setStored still change memory,
        // but nothing reaches the file. The load's single message is the only one delivered,
        // because the refused saves add none.
        Model model(*later.store);
        model.update([](StoredData &data) { data.notes.append(Note(u"typed after launch"_s)); });
        model.setStored(sample());
        QCOMPARE(model.stored().notes.size(), 1); // kept in memory
        QCOMPARE(readAll(m_file), damaged);
        QCOMPARE(later.delivered(), QStringList{cannotDecrypt});
    }

    void wrongKeyOrBadJsonLocksSaving_data()
    {
        QTest::addColumn<QByteArray>("plaintext");
        QTest::addColumn<bool>("replaceKey");
        // Rows: a valid box whose key is then replaced in the keychain; JSON that decrypts but
        // lacks the clipboard list, so decoding fails; and an empty plaintext, which gives the
        // 28-byte minimum box.
        QTest::newRow("sealed under another key") << *encodeStoredData(sample()) << true;
        QTest::newRow("JSON missing a list") << QByteArray(R"({"notes":[],"todos":[]})") << false;
        QTest::newRow("empty plaintext, smallest box") << QByteArray() << false;
    }
    void wrongKeyOrBadJsonLocksSaving()
    {
        QFETCH(QByteArray, plaintext);
        QFETCH(bool, replaceKey);
        // An empty earlier save creates the key, so the test can seal its own box with that key.
        saveEarlierRun(StoredData{});
        const std::optional<QByteArray> box = sealed_box::seal(*DataKey::fromBytes(storedKey()), plaintext);
        writeOrFail(m_file, *box);
        // 32 bytes of 'k' have the right size, so this row fails at the tag check, not at the size
        // check that aKeyOfTheWrongSizeSaysSo covers.
        if (replaceKey)
            m_keychain.items[{SecureStore::service(), SecureStore::account()}] = QByteArray(32, 'k');

        Run later = run();
        QCOMPARE(later.store->load(), StoredData{});
        QVERIFY(later.store->saveLocked());
        QCOMPARE(later.delivered(), QStringList{cannotDecrypt});
    }

    void missingKeyReportsTheKeyAndLocks_data()
    {
        QTest::addColumn<bool>("lockedKeyring");
        QTest::newRow("item deleted") << false;
        QTest::newRow("keyring locked, item still there") << true;
    }
    void missingKeyReportsTheKeyAndLocks()
    {
        QFETCH(bool, lockedKeyring);
        saveEarlierRun(sample());
        const QByteArray before = readAll(m_file);
        // A locked keyring answers "not found", just as a deleted item does, so both rows must
        // give the same result.
        if (lockedKeyring)
            m_keychain.locked = true;
        else
            m_keychain.items.clear();
        const int addsBefore = m_keychain.adds;

        Run later = run();
        QCOMPARE(later.store->load(), StoredData{});
        QVERIFY(later.store->saveLocked());
        later.store->save(sample());
        QCOMPARE(later.delivered(), QStringList{keyMissing});
        // A new key would leave the existing file unreadable for good, so a missing key must never
        // lead to adding one.
        QCOMPARE(m_keychain.adds, addsBefore); // no new key anywhere
        QCOMPARE(readAll(m_file), before);
    }

    void neverMakesANewKeyForAFileItHasNotOpened()
    {
        // Launched without a file; a writer that takes no lock (an older program) then
        // writes one under a key this run cannot see (a locked keyring answers "not found").
        Run current = run();
        // With no file at load, this run would make a key on its first save. The file and a key
        // appear only after that, so the store has to notice the file before making one.
        QCOMPARE(current.store->load(), StoredData{});
        const DataKey otherKey = *DataKey::generate();
        m_keychain.items[{SecureStore::service(), SecureStore::account()}] = otherKey.bytes();
        writeOrFail(m_file, *sealed_box::seal(otherKey, *encodeStoredData(sample())));
        const QByteArray written = readAll(m_file);
        m_keychain.locked = true;

        current.store->save(StoredData{});
        QVERIFY(current.store->saveLocked());
        QCOMPARE(current.delivered(), QStringList{keyMissing});
        QCOMPARE(readAll(m_file), written);
        // Not even one key is added: the store sees a file it has not opened and refuses instead.
        QCOMPARE(m_keychain.adds, 0);
    }

    // The key read at load is kept in memory. While the keyring is locked, the save is skipped
    // without locking saving. Once the item is gone, that same key is put back rather than a new
    // one being made.
    void keyLostMidRunIsPutBackNotReplaced()
    {
        saveEarlierRun(sample());
        const QByteArray key = storedKey();
        Run later = run();
        QCOMPARE(later.store->load(), sample());

        m_keychain.locked = true; // e.g. the keyring locked with the screen
        const QByteArray before = readAll(m_file);
        later.store->save(StoredData{});
        QCOMPARE(readAll(m_file), before);
        // Not locked: a later save may still succeed, as the second half of this test shows.
        QVERIFY(!later.store->saveLocked());
        QCOMPARE(later.delivered(), QStringList{u"暗号鍵を保存できません（4）。"_s});

        m_keychain.locked = false;
        m_keychain.items.clear(); // or the item was deleted
        later.store->save(StoredData{});
        // The key put back is byte for byte the one that opened the file.
        QCOMPARE(storedKey(), key);
        QCOMPARE(decryptIndependently(key, readAll(m_file)), *encodeStoredData(StoredData{}));
    }

    // A keychain that does not answer holds a save up no longer than a short wait: the
    // key that opened the file in this run was in the keychain then and still seals it.
    void aSilentKeychainDoesNotHoldUpSavesOfAnOpenedFile()
    {
        saveEarlierRun(sample());
        const QByteArray key = storedKey();
        Run later = run();
        QCOMPARE(later.store->load(), sample());
        m_keychain.silent = true;
        later.store->save(StoredData{});
        // The store tells the keychain to wait only saveAnswerWait, then seals with the key it
        // already holds from load.
        QCOMPARE(m_keychain.answerWait, SecureStore::saveAnswerWait);
        QCOMPARE(decryptIndependently(key, readAll(m_file)), *encodeStoredData(StoredData{}));
        QVERIFY(later.delivered().isEmpty());
        // One add in all, made by the earlier run. The silent keychain did not cause a second key.
        QCOMPARE(m_keychain.adds, 1); // the earlier run's only
    }

    // With no key yet, the first value waits in memory for the keychain's late answer,
    // which writes it; saving stays open meanwhile.
    void aFirstSaveWaitsForTheKeychainsLateAnswer()
    {
        Run first = run();
        QCOMPARE(first.store->load(), StoredData{});
        m_keychain.silent = true;
        // Two saves while no key exists. Only the later value may be written when the answer
        // comes.
        first.store->save(StoredData{});
        first.store->save(sample());
        // No file yet, and saving stays open, because a late answer can still deliver the first
        // key.
        QVERIFY(!QFileInfo::exists(m_file));
        QVERIFY(!first.store->saveLocked());
        // The first message delivered is the one saying the keychain is not answering and the data
        // will be saved once it does.
        QCOMPARE(first.delivered().first(), u"キーチェーンが応答しません。応答があり次第保存します。"_s);

        // The late answer runs the store's late-answer handler. That handler writes the newest
        // value, sample(), not the empty value saved first.
        m_keychain.answerAtLast();
        QCOMPARE(decryptIndependently(storedKey(), readAll(m_file)), *encodeStoredData(sample()));
    }

    // Loading without waiting: a silent keychain holds nothing up; the model stays empty
    // and refuses changes, so nothing can replace the file unread, until the keychain
    // speaks and the value arrives.
    void aLaterLoadWaitsForTheKeychainWithoutHoldingAnythingUp()
    {
        saveEarlierRun(sample());
        const QByteArray before = readAll(m_file);
        m_keychain.silent = true;
        Run later = run();
        // With Loading::Later, the load starts without blocking. The model stays unloaded until
        // the keychain answers.
        Model model(*later.store, Model::Loading::Later);
        QSignalSpy loaded(&model, &Model::loaded);
        QCoreApplication::processEvents();
        QVERIFY(!model.isLoaded());
        QVERIFY(model.waitsForKeychain());
        // Refused while unloaded: the file keeps the earlier data, and no message is sent.
        model.update([](StoredData &data) { data = StoredData{}; });
        QCOMPARE(readAll(m_file), before);
        QVERIFY(later.delivered().isEmpty());

        m_keychain.answerAtLast();
        // QTRY_COMPARE keeps the event loop running until loaded has fired once.
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(model.stored(), sample());
        QVERIFY(!model.waitsForKeychain());
        QVERIFY(!later.store->saveLocked());
        QVERIFY(later.delivered().isEmpty());
    }

    // What a later load finds without the keychain's key is what load() finds.
    void aLaterLoadFailsAsALoadDoes()
    {
        saveEarlierRun(sample());
        m_keychain.items.clear();
        Run later = run();
        Model model(*later.store, Model::Loading::Later);
        // With the item gone the answer comes at once, so the load ends with the same lock and
        // message as a plain load().
        QTRY_VERIFY(model.isLoaded());
        QCOMPARE(model.stored(), StoredData{});
        QVERIFY(later.store->saveLocked());
        QCOMPARE(later.delivered(), QStringList{keyMissing});
    }

    void keychainFailures_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("failAdd");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("locked");
        // Rows: a read failure while loading an existing file, which locks; a read failure during
        // the first save when there is no file, which leaves saving open; and a failing add, which
        // also leaves saving open. The keychain's code appears in parentheses in each message.
        QTest::newRow("read fails during load") << true << false << u"キーチェーンを読み取れません（7）。"_s << true;
        QTest::newRow("read fails during save") << false << false << u"キーチェーンを読み取れません（7）。"_s << false;
        QTest::newRow("new key cannot be added") << false << true << u"暗号鍵を保存できません（-5）。"_s << false;
    }
    void keychainFailures()
    {
        QFETCH(bool, fileExists);
        QFETCH(bool, failAdd);
        QFETCH(QString, message);
        QFETCH(bool, locked);
        if (fileExists)
            saveEarlierRun(sample());
        const QByteArray before = readAll(m_file);
        if (failAdd)
            m_keychain.addFailure = -5;
        else
            m_keychain.readFailure = 7;

        Run later = run();
        later.store->load();
        later.store->save(StoredData{});
        QCOMPARE(later.store->saveLocked(), locked);
        QCOMPARE(later.delivered(), QStringList{message});
        QCOMPARE(readAll(m_file), before);

        // Once the keychain answers again, an unlocked store saves the next change.
        m_keychain.readFailure.reset();
        m_keychain.addFailure.reset();
        later.store->save(StoredData{});
        QCOMPARE(readAll(m_file) != before, !locked);
    }

    void unusableFolderLocksWithTheSystemsReason()
    {
        QVERIFY(QDir().mkpath(m_dir.path() + u"/sub"_s));
        // A plain file named like the data folder makes creating the folder fail with ENOTDIR,
        // which the message must carry.
        writeOrFail(m_dir.path() + u"/sub/folder"_s, "a file where the folder should be");
        Run blocked = run();
        blocked.store->save(sample());
        QVERIFY(blocked.store->saveLocked());
        const QStringList messages = blocked.delivered();
        QCOMPARE(messages, QStringList{cannotLockPrefix + qt_error_string(ENOTDIR)});
        const int readsBefore = m_keychain.reads;
        blocked.store->save(sample());
        // Once locked, a save does not even read the keychain.
        QCOMPARE(m_keychain.reads, readsBefore); // locked: not even the key is fetched
    }

    void writeCutShortLocksAndLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("textSize");
        // Both sizes go past the 1 KB limit. The smaller text may stay in a buffer until the file
        // is flushed, so the store must catch the failure wherever it surfaces.
        QTest::newRow("small enough to be buffered") << 2000;
        QTest::newRow("large") << 200'000;
    }
    void writeCutShortLocksAndLeavesTheOldFile()
    {
        QFETCH(int, textSize);
        saveEarlierRun(sample());
        const QByteArray before = readAll(m_file);
        Run later = run();
        QCOMPARE(later.store->load(), sample());

        // The system refuses to let the new file grow past 1 KB (and says so with
        // SIGXFSZ, ignored here), so the write stops part way.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit{};
        ::getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit limit = oldLimit;
        limit.rlim_cur = 1024;
        // The limit covers the whole process. It is restored straight after the save and before
        // any check, so a failed check cannot leave it in place.
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        StoredData bigger = sample();
        bigger.notes.append(Note(QString(textSize, u'x')));
        later.store->save(bigger);
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldSignal);

        QVERIFY(later.store->saveLocked());
        QCOMPARE(later.delivered(), QStringList{saveFailedPrefix + qt_error_string(EFBIG)});
        QCOMPARE(readAll(m_file), before);
        // The half-written file is gone: only the data file and the lock are left.
        QCOMPARE(entries(folder()), (QStringList{u"personal-data.bin"_s, u"personal-data.lock"_s}));
    }

    void unencodableValueLocksAndLeavesTheFile()
    {
        saveEarlierRun(sample());
        const QByteArray before = readAll(m_file);
        Run later = run();
        QCOMPARE(later.store->load(), sample());
        StoredData broken;
        // An infinite timestamp cannot be encoded, so the save fails before any write and locks
        // saving.
        broken.notes.append(Note(QUuid::createUuid(), u"x"_s, DateTime{std::numeric_limits<double>::infinity()}));
        later.store->save(broken);
        QVERIFY(later.store->saveLocked());
        QCOMPARE(readAll(m_file), before);
        QVERIFY(later.delivered().first().startsWith(saveFailedPrefix));
    }

    void reportArrivesAfterTheCurrentAction()
    {
        saveEarlierRun(sample());
        m_keychain.items.clear();
        Run later = run();
        QStringList seenDuringAction;
        // A direct connection would run this handler during emit. It is still empty after load, so
        // the report is posted to the event loop, not emitted during the call.
        connect(
            later.store, &SecureStore::failed, later.store,
            [&](const QString &message) { seenDuringAction.append(message); }, Qt::DirectConnection);
        later.store->load();
        // The message is readable at once, but observers hear of it only from the event loop.
        QCOMPARE(later.store->errorMessage(), keyMissing);
        QVERIFY(seenDuringAction.isEmpty());
        QCOMPARE(later.spy->count(), 0);
        QCOMPARE(later.delivered(), QStringList{keyMissing});
        QCOMPARE(seenDuringAction, QStringList{keyMissing});
    }

    void saveAskedForWhileTheKeychainWaitsIsWrittenLast()
    {
        // A keychain that runs the event loop can let a timer save a newer value while
        // the first save waits; the newer value must end up in the file.
        class ReentrantKeychain : public DummyKeychain {
        public:
            std::function<void()> duringRead;
            Result read(const QString &s, const QString &a) override
            {
                // exchange clears the hook before calling it, so the nested save's own key read
                // does not run it again and recurse.
                if (auto hook = std::exchange(duringRead, nullptr))
                    hook();
                return DummyKeychain::read(s, a);
            }
        };
        auto owned = std::make_unique<ReentrantKeychain>();
        ReentrantKeychain *keychain = owned.get();
        Run only(std::move(owned), m_file);
        StoredData older;
        older.notes.append(Note(u"older"_s));
        StoredData newer;
        newer.notes.append(Note(u"newer"_s));
        // The nested save of newer runs inside the older save's key read. The older save must not
        // overwrite it afterwards.
        keychain->duringRead = [&] { only.store->save(newer); };
        only.store->save(older);

        // This keychain is not the shared one, so the key is read from its own items.
        const QByteArray key = keychain->items.value({SecureStore::service(), SecureStore::account()});
        QCOMPARE(decryptIndependently(key, readAll(m_file)), *encodeStoredData(newer));
    }

    void modelSavesTheWholeValueOnEveryChange()
    {
        Run first = run();
        Model model(*first.store);
        QCOMPARE(model.stored(), StoredData{});
        model.update([](StoredData &data) { data.notes.append(Note(u"one"_s)); });
        // After each change, the file holds the model's whole current value.
        QCOMPARE(decryptIndependently(storedKey(), readAll(m_file)), *encodeStoredData(model.stored()));
        model.setStored(sample());
        QCOMPARE(decryptIndependently(storedKey(), readAll(m_file)), *encodeStoredData(sample()));

        Run second = run();
        // A temporary Model loads in its constructor, so stored() already shows the file's
        // contents.
        QCOMPARE(Model(*second.store).stored(), sample());
    }

    // Two writers of one file, in two processes or (as here) two stores of one process:
    // only the first may save, so neither a second key nor a lost write can happen.
    void oneWriterAtATime()
    {
        StoredData other;
        other.notes.append(Note(u"from the second writer"_s));
        {
            Run first = run();
            QCOMPARE(first.store->load(), StoredData{});
            Run second = run();
            QCOMPARE(second.store->load(), StoredData{});
            // The first run holds the lock, so the second is locked from load on. otherWriter
            // names the holder, here with this process's id.
            QVERIFY(second.store->saveLocked());
            const QString pid = QString::number(QCoreApplication::applicationPid());
            QVERIFY(second.store->otherWriter() && second.store->otherWriter()->contains(pid));

            first.store->save(sample());
            second.store->save(other);
            // Only the first writer made a key, and only its value reached the file.
            QCOMPARE(m_keychain.adds, 1);
            QCOMPARE(decryptIndependently(storedKey(), readAll(m_file)), *encodeStoredData(sample()));
            const QStringList messages = second.delivered();
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().startsWith(inUsePrefix) && messages.first().contains(pid),
                qPrintable(messages.first()));

            // Reading needs no lock.
            Run reader = run(StoreAccess::ReadOnly);
            QCOMPARE(reader.store->load(), sample());
            QVERIFY(reader.delivered().isEmpty());
        }
        // Once the writer is gone, the next one takes over.
        Run next = run();
        QCOMPARE(next.store->load(), sample());
        next.store->save(other);
        QVERIFY(next.delivered().isEmpty());
        QCOMPARE(decryptIndependently(storedKey(), readAll(m_file)), *encodeStoredData(other));
    }

    // A lock file removed or replaced under its holder would let a second writer in on a
    // new file: the holder finds it gone before its next write and stops saving.
    void aLockFileGoneFromUnderTheWriterStopsItsSaves_data()
    {
        QTest::addColumn<bool>("secondWriterComes");
        QTest::newRow("removed") << false;
        QTest::newRow("removed and taken by another writer") << true;
    }
    void aLockFileGoneFromUnderTheWriterStopsItsSaves()
    {
        QFETCH(bool, secondWriterComes);
        saveEarlierRun(sample());
        Run first = run();
        QCOMPARE(first.store->load(), sample());
        // The first run's lock file is removed while that run is still alive.
        QVERIFY(QFile::remove(folder() + u"/personal-data.lock"_s));
        StoredData other;
        other.notes.append(Note(u"from the second writer"_s));
        std::optional<Run> second;
        if (secondWriterComes) {
            // The second writer takes a new lock file and saves.
            second.emplace(std::make_unique<SharedKeychain>(m_keychain), m_file);
            QCOMPARE(second->store->load(), sample());
            second->store->save(other);
        }
        const QByteArray before = readAll(m_file);

        StoredData changed;
        changed.notes.append(Note(u"from the first writer"_s));
        // Before writing, the first run finds that its lock file is gone or has been replaced. It
        // locks and reports the file as in use instead of overwriting.
        first.store->save(changed);
        QVERIFY(first.store->saveLocked());
        QCOMPARE(readAll(m_file), before);
        const QStringList messages = first.delivered();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(inUsePrefix), qPrintable(messages.first()));
        if (secondWriterComes) {
            // In the second row, the file keeps the second writer's value.
            QCOMPARE(decryptIndependently(storedKey(), before), *encodeStoredData(other));
            QVERIFY(second->delivered().isEmpty());
        }
    }

    void leftoversOfKilledSavesGoOnlyUnderTheLock()
    {
        saveEarlierRun(sample());
        // Leftovers are a dot, the data file's name, a dot and six characters. The others each
        // differ in one way: seven characters, no leading dot, or another base name. None of the
        // others may be removed.
        const QStringList leftovers{u".personal-data.bin.Ab12Cd"_s, u".personal-data.bin.zzzzzz"_s};
        const QStringList others{
            u".personal-data.bin.seven77"_s, u"personal-data.bin.Ab12Cd"_s, u".other.bin.Ab12Cd"_s};
        const auto leave = [&] {
            for (const QString &name : leftovers + others)
                writeOrFail(folder() + u'/' + name, "partial");
        };
        const QStringList before = entries(folder());
        leave();

        Run reader = run(StoreAccess::ReadOnly); // no lock: a writer may be writing them
        reader.store->load();
        // The reader holds no lock, so it removes nothing.
        QCOMPARE(entries(folder()).size(), before.size() + leftovers.size() + others.size());

        Run writer = run();
        QCOMPARE(writer.store->load(), sample());
        QStringList expected = before + others;
        expected.sort();
        // The writer that holds the lock removes the leftovers and only those.
        QCOMPARE(entries(folder()), expected);

        leave();
        // The writer still holds the lock, so this run is locked and must leave the new leftovers
        // alone.
        Run blocked = run();
        blocked.store->load();
        QCOMPARE(entries(folder()).size(), expected.size() + leftovers.size());
    }

    // Only a missing file means "no data yet"; whatever else keeps the file from being
    // read is a failure (for a backup, an empty one would pass for the data), and a
    // FIFO or a huge file is refused without waiting or reading it.
    void anythingButAMissingFileIsAFailure_data()
    {
        QTest::addColumn<std::function<void(const QString &)>>("arrange");
        QTest::addColumn<StoreAccess>("access");
        QTest::addColumn<QString>("message");
        using Arrange = std::function<void(const QString &)>;
        // A link named personal-data.bin that points to its own name, which opening reports as
        // ELOOP.
        const Arrange loop = [](const QString &file) { QVERIFY(QFile::link(QFileInfo(file).fileName(), file)); };
        // A relative link to a path that does not exist.
        const Arrange dangling = [](const QString &file) { QVERIFY(QFile::link(u"unmounted/data.bin"_s, file)); };
        const Arrange fifo = [](const QString &file) {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        };
        const Arrange folder = [](const QString &file) { QVERIFY(QDir().mkdir(file)); };
        // qint64(100) << 30 is 107374182400 bytes. The file is sparse, so it takes no disk space,
        // and the store must refuse it by size without reading it.
        const Arrange huge = [](const QString &file) {
            QFile sparse(file);
            QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(100) << 30));
        };
        // With the data folder replaced by a file, a reader reports ENOTDIR as a read failure,
        // while a writer already fails to take the lock.
        const Arrange folderIsAFile = [](const QString &file) {
            const QString folder = QFileInfo(file).path();
            QVERIFY(QDir(folder).removeRecursively());
            writeOrFail(folder, "a file where the data folder should be");
        };
        const QString decrypt = cannotDecrypt + u'\n';
        for (const StoreAccess access : {StoreAccess::ReadOnly, StoreAccess::ReadWrite}) {
            const char *const suffix = access == StoreAccess::ReadOnly ? ", reading only" : ", writing";
            // Each row's name gets the access mode as a suffix, so the two loops do not repeat
            // names.
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow((QByteArray(name) + suffix).constData());
            };
            row("link loop") << loop << access << decrypt + qt_error_string(ELOOP);
            row("link to nothing") << dangling << access << decrypt + u"broken symbolic link"_s;
            row("FIFO") << fifo << access << decrypt + u"not a regular file"_s;
            row("folder") << folder << access << decrypt + u"not a regular file"_s;
            row("100 GB sparse file") << huge << access
                                      << decrypt + QStringLiteral("larger than %1 bytes").arg(sealed_box::maxBoxSize);
        }
        QTest::newRow("data folder is a file, reading only")
            << folderIsAFile << StoreAccess::ReadOnly << decrypt + qt_error_string(ENOTDIR);
        QTest::newRow("data folder is a file, writing")
            << folderIsAFile << StoreAccess::ReadWrite << cannotLockPrefix + qt_error_string(ENOTDIR);
    }
    void anythingButAMissingFileIsAFailure()
    {
        QFETCH(std::function<void(const QString &)>, arrange);
        QFETCH(StoreAccess, access);
        QFETCH(QString, message);
        QVERIFY(QDir().mkpath(folder()));
        arrange(m_file);
        // The mode with the file type, taken before the run, so any change to the entry shows.
        const mode_t before = entryMode(m_file);

        Run later = run(access);
        QCOMPARE(later.store->load(), StoredData{});
        QVERIFY(later.store->saveLocked());
        later.store->save(sample());
        QCOMPARE(later.delivered(), QStringList{message});
        QCOMPARE(entryMode(m_file), before);
        // Each of these is refused before the key is needed.
        QCOMPARE(m_keychain.reads, 0);
    }

    void aLinkedDataFileStaysALink()
    {
        // The file kept in a synced folder, linked into the data folder.
        const QString synced = m_dir.path() + u"/sub/synced"_s;
        QVERIFY(QDir().mkpath(synced) && QDir().mkpath(folder()));
        // In Qt's permission flags, 0x7755 gives the owner read, write and execute, and group and
        // others read and execute. That is mode 0755, which must survive the saves.
        QVERIFY(QFile::setPermissions(synced, QFileDevice::Permissions(0x7755)));
        QVERIFY(QFile::link(synced + u"/personal-data.bin"_s, m_file));
        for (const StoredData &data : {sample(), StoredData{}}) {
            Run each = run();
            each.store->load();
            each.store->save(data);
            QVERIFY(each.delivered().isEmpty());
            // The store writes through the link. The link stays a link, and the target gets the
            // new contents.
            QVERIFY(QFileInfo(m_file).isSymLink());
            QCOMPARE(
                decryptIndependently(storedKey(), readAll(synced + u"/personal-data.bin"_s)), *encodeStoredData(data));
        }
        // No temporary file is left beside the target.
        QCOMPARE(entries(synced), QStringList{u"personal-data.bin"_s});
        QCOMPARE(entries(folder()), (QStringList{u"personal-data.bin"_s, u"personal-data.lock"_s}));
        QCOMPARE(modeOf(synced), mode_t(0755));
    }

    void aLinkedDataFolderKeepsItsMode()
    {
        const QString target = m_dir.path() + u"/sub/elsewhere"_s;
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::setPermissions(target, QFileDevice::Permissions(0x7755)));
        // Here the data folder itself is a link. Its target's 0755 mode must not be narrowed.
        QVERIFY(QFile::link(target, folder()));
        Run only = run();
        only.store->load();
        only.store->save(sample());
        QVERIFY(only.delivered().isEmpty());
        QCOMPARE(modeOf(target), mode_t(0755));
        QVERIFY(QFileInfo(folder()).isSymLink());
        QVERIFY(QFile::exists(target + u"/personal-data.bin"_s));
    }

    void aKeyOfTheWrongSizeSaysSo()
    {
        saveEarlierRun(sample());
        m_keychain.items[{SecureStore::service(), SecureStore::account()}] = QByteArray(16, 'k');
        Run later = run();
        QCOMPARE(later.store->load(), StoredData{});
        QVERIFY(later.store->saveLocked());
        // The message gives both the expected size and the size found, here 16 bytes.
        QCOMPARE(later.delivered(), QStringList{u"キーチェーンの暗号鍵が 32 バイトではありません（16 バイト）。"_s});
    }

    // What can be sealed can be opened again, up to the largest size and not beyond.
    void theLargestPlaintextSealsAndOpensAgain()
    {
        const DataKey key = *DataKey::fromBytes(QByteArray(DataKey::size, 'k'));
        // Zero pages, never written, cost no memory of their own.
        const size_t mapped = size_t(sealed_box::maxPlaintextSize) + 1;
        void *zeros = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(zeros != MAP_FAILED);
        const auto plaintext = [zeros](
                                   qsizetype size) { return QByteArrayView(static_cast<const char *>(zeros), size); };

        std::optional<QByteArray> box = sealed_box::seal(key, plaintext(sealed_box::maxPlaintextSize));
        QVERIFY(box);
        // The box for the largest plaintext is exactly maxBoxSize. load also uses that size as its
        // file-size limit, as the 100 GB row's message shows.
        QCOMPARE(box->size(), sealed_box::maxBoxSize);
        const std::optional<QByteArray> opened = sealed_box::open(key, *box);
        // The box is freed before the comparison, so the two large buffers are not held together.
        box.reset();
        QVERIFY(opened && *opened == plaintext(sealed_box::maxPlaintextSize));
        // One byte over the limit, and seal refuses.
        QVERIFY(!sealed_box::seal(key, plaintext(sealed_box::maxPlaintextSize + 1)));
        ::munmap(zeros, mapped);
    }

    void withoutAHomeThereIsNoPlaceForTheData()
    {
        // No keychain and no file path: the store locks at once, and a save only reports it.
        Run nowhere(nullptr, QString());
        QCOMPARE(nowhere.store->load(), StoredData{});
        QVERIFY(nowhere.store->saveLocked());
        nowhere.store->save(sample());
        QCOMPARE(nowhere.delivered(),
            QStringList{u"ホームフォルダーがわからないため、保存データの置き場所がありません。保存を停止しました。"_s});
    }

    void defaultPlacesFollowTheUsersFolders()
    {
        // TemporaryHome sets up a temporary home folder, and both default places must be derived
        // from it.
        const zaz::TemporaryHome home;
        QCOMPARE(SecureStore::defaultFile().value_or(QString()),
            home.path() + u"/.local/share/app.zaz.assistant/personal-data.bin"_s);
        QCOMPARE(
            SecureStore::defaultKeychainFolder().value_or(QString()), home.path() + u"/.config/app.zaz.assistant"_s);
        QCOMPARE(SecureStore::service(), u"app.zaz.assistant.storage"_s);
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "test_secure_store.moc"
