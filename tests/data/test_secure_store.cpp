#include "data/model.h"
#include "data/sealed_box.h"
#include "data/secure_store.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/files.h"
#include "tests/support/temporary_home.h"

#include <QtTest>

#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

using namespace Qt::StringLiterals;
using zaz::readAll;

namespace {

const QString keyMissing = u"保存データの暗号鍵がキーチェーンにありません。"_s;
const QString cannotDecrypt = u"保存データを復号できません。元のファイルを保護するため保存を停止しました。"_s;
const QString saveFailedPrefix = u"保存に失敗しました。元のデータを保護するため保存を停止しました。\n"_s;

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Opens nonce | ciphertext | tag with a direct EVP call, apart from the store's own code.
std::optional<QByteArray> decryptIndependently(const QByteArray &key, const QByteArray &file)
{
    if (key.size() != 32 || file.size() < 28)
        return std::nullopt;
    const auto *in = reinterpret_cast<const unsigned char *>(file.constData());
    const int length = static_cast<int>(file.size() - 28);
    QByteArray tag = file.right(16);
    QByteArray plain(length, '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    int m = 0;
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                        reinterpret_cast<const unsigned char *>(key.constData()), in) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &n, in + 12, length) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + n, &m) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? std::optional(plain) : std::nullopt;
}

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

mode_t modeOf(const QString &path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// One run of the program: a store on the shared keychain and file, with a spy on its
// failure notification.
struct Run {
    SecureStore *store;
    std::unique_ptr<QSignalSpy> spy;

    Run(std::unique_ptr<Keychain> keychain, const QString &file) : store(new SecureStore(std::move(keychain), file))
    {
        spy = std::make_unique<QSignalSpy>(store, &SecureStore::failed);
    }
    ~Run() { delete store; }

    // The messages delivered once the event loop has run.
    QStringList delivered()
    {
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
    explicit SharedKeychain(DummyKeychain &real) : m_real(real) { }
    Result read(const QString &s, const QString &a) override { return m_real.read(s, a); }
    Result add(const QString &s, const QString &a, const QByteArray &k) override { return m_real.add(s, a, k); }

private:
    DummyKeychain &m_real;
};

} // namespace

class TestSecureStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    DummyKeychain m_keychain;
    QString m_file;

    Run run() { return Run(std::make_unique<SharedKeychain>(m_keychain), m_file); }
    QByteArray storedKey() const { return m_keychain.items.value({SecureStore::service(), SecureStore::account()}); }

    // A file saved by an earlier, healthy run.
    void saveEarlierRun(const StoredData &data)
    {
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
        Run first = run();
        QCOMPARE(first.store->load(), StoredData{});
        QCOMPARE(m_keychain.reads, 0); // loading without a file leaves the keychain alone
        QVERIFY(m_keychain.items.isEmpty());
        QCOMPARE(modeOf(QFileInfo(m_file).path()), mode_t(0700));

        const StoredData data = sample();
        first.store->save(data);
        QCOMPARE(storedKey().size(), 32);
        const QByteArray file = readAll(m_file);
        const QByteArray json = *encodeStoredData(data);
        QCOMPARE(file.size(), json.size() + 28);
        QCOMPARE(decryptIndependently(storedKey(), file), json);
        QCOMPARE(modeOf(m_file), mode_t(0600));
        QVERIFY(first.delivered().isEmpty());
        QVERIFY(!first.store->saveLocked());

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
        QVERIFY(first.left(12) != second.left(12));
        QCOMPARE(decryptIndependently(storedKey(), first), decryptIndependently(storedKey(), second));
        // The key is made once and then reused.
        QCOMPARE(m_keychain.adds, 1);
    }

    void unreadableFileLocksSavingAndStaysAsItWas_data()
    {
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
        QTest::newRow("27 bytes") << Damage([](QByteArray f) { return f.left(27); });
        QTest::newRow("empty file") << Damage([](QByteArray) { return QByteArray(); });
        QTest::newRow("one byte appended") << Damage([](QByteArray f) { return f + 'x'; });
    }
    void unreadableFileLocksSavingAndStaysAsItWas()
    {
        QFETCH(std::function<QByteArray(QByteArray)>, damage);
        saveEarlierRun(sample());
        const QByteArray damaged = damage(readAll(m_file));
        writeAll(m_file, damaged);

        Run later = run();
        QCOMPARE(later.store->load(), StoredData{});
        QVERIFY(later.store->saveLocked());
        QCOMPARE(later.store->errorMessage(), cannotDecrypt);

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
        QTest::newRow("sealed under another key") << *encodeStoredData(sample()) << true;
        QTest::newRow("JSON missing a list") << QByteArray(R"({"notes":[],"todos":[]})") << false;
        QTest::newRow("empty plaintext, smallest box") << QByteArray() << false;
    }
    void wrongKeyOrBadJsonLocksSaving()
    {
        QFETCH(QByteArray, plaintext);
        QFETCH(bool, replaceKey);
        saveEarlierRun(StoredData{});
        const std::optional<QByteArray> box = sealed_box::seal(*DataKey::fromBytes(storedKey()), plaintext);
        writeAll(m_file, *box);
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
        QCOMPARE(m_keychain.adds, addsBefore); // no new key anywhere
        QCOMPARE(readAll(m_file), before);
    }

    void neverMakesANewKeyForAFileItHasNotOpened()
    {
        // Launched without a file; another process then writes one under a key this run
        // cannot see (a locked keyring answers "not found").
        Run current = run();
        QCOMPARE(current.store->load(), StoredData{});
        saveEarlierRun(sample());
        const QByteArray written = readAll(m_file);
        m_keychain.locked = true;
        m_keychain.addFailure.reset();

        current.store->save(StoredData{});
        QVERIFY(current.store->saveLocked());
        QCOMPARE(current.delivered(), QStringList{keyMissing});
        QCOMPARE(readAll(m_file), written);
        QCOMPARE(m_keychain.adds, 1);
    }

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
        QVERIFY(!later.store->saveLocked());
        QCOMPARE(later.delivered(), QStringList{u"暗号鍵を保存できません（4）。"_s});

        m_keychain.locked = false;
        m_keychain.items.clear(); // or the item was deleted
        later.store->save(StoredData{});
        QCOMPARE(storedKey(), key);
        QCOMPARE(decryptIndependently(key, readAll(m_file)), *encodeStoredData(StoredData{}));
    }

    void keychainFailures_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("failAdd");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("locked");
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

    void failedWriteLocksWithTheSystemsReason()
    {
        QVERIFY(QDir().mkpath(m_dir.path() + u"/sub"_s));
        writeAll(m_dir.path() + u"/sub/folder"_s, "a file where the folder should be");
        Run blocked = run();
        blocked.store->save(sample());
        QVERIFY(blocked.store->saveLocked());
        const QStringList messages = blocked.delivered();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(saveFailedPrefix) && messages.first().size() > saveFailedPrefix.size(),
            qPrintable(messages.first()));
        const int readsBefore = m_keychain.reads;
        blocked.store->save(sample());
        QCOMPARE(m_keychain.reads, readsBefore); // locked: not even the key is fetched
    }

    void writeCutShortLocksAndLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("textSize");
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
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        StoredData bigger = sample();
        bigger.notes.append(Note(QString(textSize, u'x')));
        later.store->save(bigger);
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldSignal);

        QVERIFY(later.store->saveLocked());
        QCOMPARE(later.delivered(), QStringList{saveFailedPrefix + qt_error_string(EFBIG)});
        QCOMPARE(readAll(m_file), before);
        QCOMPARE(QFileInfo(m_file).dir().entryList(QDir::Files | QDir::Hidden), QStringList{u"personal-data.bin"_s});
    }

    void unencodableValueLocksAndLeavesTheFile()
    {
        saveEarlierRun(sample());
        const QByteArray before = readAll(m_file);
        Run later = run();
        QCOMPARE(later.store->load(), sample());
        StoredData broken;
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
        keychain->duringRead = [&] { only.store->save(newer); };
        only.store->save(older);

        const QByteArray key = keychain->items.value({SecureStore::service(), SecureStore::account()});
        QCOMPARE(decryptIndependently(key, readAll(m_file)), *encodeStoredData(newer));
    }

    void modelSavesTheWholeValueOnEveryChange()
    {
        Run first = run();
        Model model(*first.store);
        QCOMPARE(model.stored(), StoredData{});
        model.update([](StoredData &data) { data.notes.append(Note(u"one"_s)); });
        QCOMPARE(decryptIndependently(storedKey(), readAll(m_file)), *encodeStoredData(model.stored()));
        model.setStored(sample());
        QCOMPARE(decryptIndependently(storedKey(), readAll(m_file)), *encodeStoredData(sample()));

        Run second = run();
        QCOMPARE(Model(*second.store).stored(), sample());
    }

    void defaultPlacesFollowTheUsersFolders()
    {
        const zaz::TemporaryHome home;
        QCOMPARE(SecureStore::defaultFile(), home.path() + u"/.local/share/app.zaz.assistant/personal-data.bin"_s);
        QCOMPARE(SecureStore::defaultKeychainFolder(), home.path() + u"/.config/app.zaz.assistant"_s);
        QCOMPARE(SecureStore::service(), u"app.zaz.assistant.storage"_s);
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "test_secure_store.moc"
