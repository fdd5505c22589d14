/*
 * Checks that Model reports each change through its changed signal exactly once, only after the
 * new value is in memory and has gone through the SecureStore it wraps, and that a failed save
 * still changes memory and is reported. Each test builds a store on a temporary file with a
 * DummyKeychain, then drives the model with update and setStored.
 */
#include "data/model.h"
#include "data/secure_store.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zaz;

using namespace Qt::StringLiterals;

class TestModel : public QObject {
    Q_OBJECT
private slots:
    // Whoever shows the data hears of each change once, when the value is in place and
    // already on disk.
    void eachChangeIsAnnouncedOnceAfterItIsSaved()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"personal-data.bin"_s);
        SecureStore store(std::make_unique<DummyKeychain>(), file);
        Model model(store);
        QStringList seen;
        QByteArray fileBefore;
        // The handler compares the file with the bytes it saw at the previous signal. So "saved"
        // shows that the file changed before this announcement was made.
        connect(&model, &Model::changed, this, [&] {
            const QByteArray onDisk = zaz::readAll(file);
            seen << (model.stored().notes.isEmpty() ? u"(none)"_s : model.stored().notes.last().text) +
                    (onDisk != fileBefore ? u", saved"_s : u", not saved"_s);
            fileBefore = onDisk;
        });

        model.update([](StoredData &data) { data.notes.append(Note(u"買い物"_s)); });
        StoredData replaced;
        replaced.notes.append(Note(u"メモ"_s));
        model.setStored(replaced);
        // Two changes must give exactly two entries, in order. A duplicate signal, or one sent
        // before the write, would show up as an extra entry or as "not saved".
        QCOMPARE(seen, (QStringList{u"買い物, saved"_s, u"メモ, saved"_s}));
    }

    // A failed save still changes the value in memory, and listeners hear of it.
    void aChangeIsAnnouncedEvenWhenTheSaveFails()
    {
        QTemporaryDir dir;
        auto keychain = std::make_unique<DummyKeychain>();
        // Adding the first key fails, so the store has no key to seal with and the save fails,
        // which leaves errorMessage set.
        keychain->addFailure = 4;
        SecureStore store(std::move(keychain), dir.filePath(u"personal-data.bin"_s));
        Model model(store);
        QSignalSpy changed(&model, &Model::changed);
        model.update([](StoredData &data) { data.notes.append(Note(u"メモ"_s)); });
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.stored().notes.size(), 1);
        QVERIFY(store.errorMessage());
    }
};

QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
