// Replays a committed fuzzing corpus through its fuzz entry, built as a normal test.
#include <QtTest>

#include <cstdint>

// This is the fuzz target's entry point, resolved at link time. Each replayed input must return 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

class TestFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void replays_data()
    {
        QTest::addColumn<QString>("path");
        const QDir corpus(QStringLiteral(ZAZ_FUZZ_CORPUS));
        const QStringList files = corpus.entryList(QDir::Files);
        // An empty corpus fails here instead of passing with no rows.
        QVERIFY(!files.isEmpty());
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << corpus.filePath(file);
    }
    void replays()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Each file's whole contents go through the entry point; a crash or a nonzero return fails
        // that row.
        QCOMPARE(LLVMFuzzerTestOneInput(
                     reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
            0);
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "test_fuzz_corpus.moc"
