// The CalDAV module as the program finds and loads it, and what it says when it cannot.

#include "reminders/caldav_module.h"

#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace zaz;

class TestCalDavModule : public QObject {
    Q_OBJECT

private slots:
    void foundWhereTheBuildPutsIt()
    {
        // The installed layout is the same, lib/zaz/modules beside bin (checked by the installed runs).
        QCOMPARE(QFileInfo(calDavModulePath(QStringLiteral(ZAZ_PROGRAM_DIR))).canonicalFilePath(),
            QFileInfo(QStringLiteral(ZAZ_CALDAV_MODULE)).canonicalFilePath());
    }

    void aModuleThatCannotBeUsedGivesItsReason_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("fifo");
        QTest::newRow("missing") << u"caldav.so"_s << QByteArray() << QString() << false;
        QTest::newRow("not a library") << u"caldav.so"_s << QByteArray("not a module\n") << QString() << false;
        QTest::newRow("a library without the entry point")
            << QString() << QByteArray() << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + u"/libQt6Core.so.6"_s
            << false;
        // This test exports nothing to it: the module's links to the program stay unresolved.
        QTest::newRow("the module in a program it does not fit")
            << QString() << QByteArray() << QStringLiteral(ZAZ_CALDAV_MODULE) << false;
        // Loading would wait for a writer, and the loader would map pages past the end of a file cut short by an
        // upgrade and crash on them.
        QTest::newRow("a FIFO") << u"caldav.so"_s << QByteArray() << QString() << true;
        QFile module(QStringLiteral(ZAZ_CALDAV_MODULE));
        QVERIFY(module.open(QIODevice::ReadOnly));
        const QByteArray whole = module.readAll();
        for (const qsizetype kilobytes : {4, 8, 64, 200}) {
            QVERIFY(whole.size() > kilobytes * 1024);
            QTest::addRow("cut short at %lld kB", qlonglong(kilobytes))
                << u"caldav.so"_s << whole.first(kilobytes * 1024) << QString() << false;
        }
        QTest::newRow("cut short in its header") << u"caldav.so"_s << whole.first(40) << QString() << false;
    }
    void aModuleThatCannotBeUsedGivesItsReason()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contents);
        QFETCH(QString, library);
        QFETCH(bool, fifo);
        QTemporaryDir folder;
        QString path = library;
        if (fifo) {
            path = folder.filePath(fileName);
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (path.isEmpty()) {
            path = folder.filePath(fileName);
            QFile file(path);
            if (!contents.isNull())
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
        }
        const CalDavBackendLookup found = loadCalDavModule(path);
        QVERIFY(!found.backend);
        QVERIFY2(
            found.problem.startsWith(u"CalDAVを使うための部品を読み込めませんでした"_s), qPrintable(found.problem));
        QVERIFY2(found.problem.contains(QFileInfo(path).fileName()), qPrintable(found.problem));
    }
};

QTEST_GUILESS_MAIN(TestCalDavModule)
#include "test_caldav_module.moc"
