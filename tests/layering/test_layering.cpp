/*
 * Holds the real source tree to the layout table in its README, and pins down parseLayoutTable,
 * foldersInCycles and findIncludeViolations on the small inline fixtureTable and on throwaway
 * trees written with writeText into temporary folders.
 */
#include "include_layers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zaz;

namespace {

const QString sourceRoot = QStringLiteral(ZAZ_SOURCE_DIR);

// An unreadable file gives an empty string, which parseLayoutTable answers with its no-table
// error, so a missing README fails with that message.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString &path, const QString &text)
{
    // Parent folders are made first, so nested paths such as upper/deep/inner.h can be written
    // into an empty temporary folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A small tree: lower (nothing), upper (lower), top (anything).
const QString fixtureTable = QStringLiteral("# Layout\n\n"
                                            "| folder | what is in it | may include |\n"
                                            "|---|---|---|\n"
                                            "| `lower/` | the bottom | — |\n"
                                            "| `upper/` | above it | `lower/` |\n"
                                            "| `top/` | the entry | anything |\n"
                                            "\nText after the table.\n");

} // namespace

class TestLayering : public QObject {
    Q_OBJECT
private slots:
    // The real tree against the README: a failure names each file, line and include.
    void theSourceTreeIncludesOnlyDownwards()
    {
        const LayoutTable table = parseLayoutTable(readText(sourceRoot + QStringLiteral("/README.md")));
        QVERIFY2(table.errors.isEmpty(), qPrintable(table.errors.join(u'\n')));
        QStringList found;
        for (const IncludeViolation &violation : findIncludeViolations(sourceRoot, table.rules))
            found << violation.describe();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        // No folder reaching itself means the allowed includes form a strict order among the
        // listed folders.
        QCOMPARE(foldersInCycles(table.rules), QStringList());
        // The lowest folder includes nothing of ours.
        QVERIFY(table.rules.contains(QStringLiteral("base")));
        QVERIFY(table.rules.value(QStringLiteral("base")).folders.isEmpty());
    }

    void readsTheLayoutTable()
    {
        // The blank line after the last row ends the scan before the trailing text; the heading
        // and dash line give no rules, leaving three.
        const LayoutTable table = parseLayoutTable(fixtureTable);
        QVERIFY2(table.errors.isEmpty(), qPrintable(table.errors.join(u'\n')));
        QCOMPARE(table.rules.size(), 3);
        QCOMPARE(table.rules.value("lower").folders, QSet<QString>());
        QCOMPARE(table.rules.value("upper").folders, QSet<QString>{"lower"});
        QVERIFY(!table.rules.value("upper").anything);
        QVERIFY(table.rules.value("top").anything);
    }

    void unreadableTablesAreErrors_data()
    {
        QTest::addColumn<QString>("markdown");
        // Traces: no table line at all gives the no-table error; without a may include column each
        // row is read as a heading again; a bare lower fails folderIn; in the empty cell only one
        // empty end is dropped, leaving an empty third cell that ruleIn rejects.
        QTest::newRow("no table") << "# Layout\n\nNothing here.\n";
        QTest::newRow("no may-include column") << "| folder | what |\n|---|---|\n| `lower/` | x |\n";
        QTest::newRow("folder without backticks")
            << "| folder | what | may include |\n|---|---|---|\n| `upper/` | x | lower |\n";
        QTest::newRow("empty cell") << "| folder | what | may include |\n|---|---|---|\n| `upper/` | x | |\n";
    }
    void unreadableTablesAreErrors()
    {
        QFETCH(QString, markdown);
        QVERIFY(!parseLayoutTable(markdown).errors.isEmpty());
    }

    void cyclesInTheTableAreFound()
    {
        LayerRules rules;
        // a, b and c form a loop; d reaches it without being on it, and e with anything is never
        // expanded, so only a, b and c are reported.
        rules.insert("a", {false, {"b"}});
        rules.insert("b", {false, {"c"}});
        rules.insert("c", {false, {"a"}});
        rules.insert("d", {false, {"a"}});
        rules.insert("e", {true, {}});
        QCOMPARE(foldersInCycles(rules), (QStringList{"a", "b", "c"}));
        // With c allowing nothing, the chain a→b→c ends and no folder reaches itself.
        rules["c"].folders.clear();
        QCOMPARE(foldersInCycles(rules), QStringList());
    }

    void includesAreCheckedAgainstTheTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("reached"); // the forbidden folder, or empty when allowed
        QTest::newRow("downwards") << "upper/a.cpp"
                                   << "#include \"lower/low.h\""
                                   << "";
        QTest::newRow("own folder") << "upper/a.cpp"
                                    << "#include \"upper/up.h\""
                                    << "";
        QTest::newRow("beside the file") << "upper/a.cpp"
                                         << "#include \"up.h\""
                                         << "";
        QTest::newRow("own sub-folder") << "upper/a.cpp"
                                        << "#include \"deep/inner.h\""
                                        << "";
        // Qt, an angle-bracketed library folder and a generated .moc file all have first segments
        // that are not in the table, so they are skipped, not reported.
        QTest::newRow("Qt") << "lower/a.cpp"
                            << "#include <QString>"
                            << "";
        QTest::newRow("system with folder") << "lower/a.cpp"
                                            << "#include <openssl/evp.h>"
                                            << "";
        QTest::newRow("generated") << "lower/a.cpp"
                                   << "#include \"a.moc\""
                                   << "";
        QTest::newRow("anything from the top") << "top/main.cpp"
                                               << "#include \"upper/up.h\""
                                               << "";
        QTest::newRow("upwards") << "lower/a.cpp"
                                 << "#include \"upper/up.h\""
                                 << "upper";
        QTest::newRow("upwards, spaced") << "lower/a.cpp"
                                         << "  #  include   \"upper/up.h\""
                                         << "upper";
        QTest::newRow("upwards in angle brackets") << "lower/a.cpp"
                                                   << "#include <upper/up.h>"
                                                   << "upper";
        QTest::newRow("upwards through ..") << "lower/a.cpp"
                                            << "#include \"../upper/up.h\""
                                            << "upper";
        QTest::newRow("to the top") << "upper/a.cpp"
                                    << "#include \"top/main.h\""
                                    << "top";
        QTest::newRow("upwards from a header") << "lower/sub/b.h"
                                               << "#include \"upper/up.h\""
                                               << "upper";
        // upper/missing.h is nowhere on disk, but its first segment names a ruled folder, so it is
        // still checked.
        QTest::newRow("header not there yet") << "lower/a.cpp"
                                              << "#include \"upper/missing.h\""
                                              << "upper";
    }
    void includesAreCheckedAgainstTheTable()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        QFETCH(QString, reached);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeText(dir.filePath("lower/low.h"), "#pragma once\n");
        writeText(dir.filePath("upper/up.h"), "#pragma once\n");
        writeText(dir.filePath("upper/deep/inner.h"), "#pragma once\n");
        writeText(dir.filePath("top/main.h"), "#pragma once\n");
        // The include is written as the third line, after a comment and a blank line, which is why
        // the expected line is 3.
        writeText(dir.filePath(file), "// a file\n\n" + line + "\n");

        const QList<IncludeViolation> found = findIncludeViolations(dir.path(), parseLayoutTable(fixtureTable).rules);
        if (reached.isEmpty()) {
            QCOMPARE(found.size(), 0);
            return;
        }
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].file, file);
        QCOMPARE(found[0].line, 3);
        // The reporting folder is the file's top-level folder, lower even for lower/sub/b.h.
        QCOMPARE(found[0].folder, file.section('/', 0, 0));
        QCOMPARE(found[0].includedFolder, reached);
    }

    void aBuiltFolderWithoutARowIsCaught()
    {
        QTemporaryDir dir;
        writeText(dir.filePath("lower/a.cpp"), "#include \"lower/low.h\"\n");
        writeText(dir.filePath("shell/CMakeLists.txt"), "add_library(shell STATIC shell.cpp)\n");
        // A build folder inside the tree has no CMakeLists.txt of its own.
        writeText(dir.filePath("build/moc_a.cpp"), "#include \"../upper/up.h\"\n");
        // Only shell is reported: lower/a.cpp includes its own folder, and build has neither a row
        // nor a CMakeLists.txt, so its upward include is never read.
        const QList<IncludeViolation> found = findIncludeViolations(dir.path(), parseLayoutTable(fixtureTable).rules);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].folder, QString("shell"));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "test_layering.moc"
