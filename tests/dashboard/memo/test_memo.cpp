/*
 * Exercises the memo saver and the memo share menu. The saver reads the editor text through a
 * callback and waits for a pause in edits, measured on a manual clock. It writes the text as the
 * first note of the model, which a store keeps in a file in a temporary folder. The tests move
 * that clock by hand and compare the file's bytes to tell whether anything was written. The share
 * menu gets injected hooks for choosing a file, opening a URL and showing a warning, so each entry
 * can be triggered without dialogs or a mail program.
 */
#include "dashboard/memo/memo_saver.h"
#include "dashboard/memo/memo_share_menu.h"
#include "memo_store_fixture.h"
#include "tests/support/files.h"
#include "tests/support/manual_time.h"
#include "tests/support/temporary_home.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

// A fixed start moment for the manual clock, so saved dates can be compared exactly with
// time.now().
const QDateTime start(QDate(2026, 3, 5), QTime(10, 0));

// The memo saver over a store in a temporary folder, with an editor text of its own.
struct Fixture {
    // Members are built in declaration order, so data and time exist before saver takes the model
    // and the clock. The lambda reads editorText through this at each call, so a later assignment
    // to editorText is seen.
    explicit Fixture(MemoStore::Start begin = MemoStore::Start::fresh)
        : data(begin),
          time(start),
          saver(
              *data.model, [this] { return editorText; }, time)
    {
    }
    // Appends to the editor text and reports an edit, which starts the pause before an automatic
    // save.
    void type(const QString &text)
    {
        editorText += text;
        saver.edited();
    }
    const QList<Note> &notes() const { return data.model->stored().notes; }

    MemoStore data;
    ManualTime time;
    QString editorText;
    MemoSaver saver;
};

// Builds a note with a fixed id and date, so tests can compare whole notes after a save.
Note noteAt(const QString &id, const QString &text, double date)
{
    return Note(QUuid::fromString(id), text, DateTime{date});
}

} // namespace

class TestMemo : public QObject {
    Q_OBJECT
private slots:
    // A burst of typing is saved once, 0.45 s after its last key.
    void typingIsSavedOnceAfterAPause()
    {
        Fixture fixture;
        for (const char *key : {"h", "e", "l", "l", "o"}) {
            fixture.type(key);
            fixture.time.advance(100ms);
        }
        // Each key was followed by 100 ms, so 100 + 349 = 449 ms have passed since the last key,
        // still short of the 450 ms pause.
        fixture.time.advance(349ms);
        QVERIFY(fixture.notes().isEmpty());
        QVERIFY(fixture.data.fileBytes().isEmpty());
        // The 450th millisecond fires the single save, and the note's date is the clock's present
        // moment.
        fixture.time.advance(1ms);
        QCOMPARE(fixture.notes().size(), 1);
        QCOMPARE(fixture.notes().first().text, QString("hello"));
        QCOMPARE(fixture.notes().first().updated, DateTime::fromQDateTime(fixture.time.now()));
        const QByteArray saved = fixture.data.fileBytes();
        QVERIFY(!saved.isEmpty());
        // Ten more seconds without typing must not write the file again.
        fixture.time.advance(10s);
        QCOMPARE(fixture.data.fileBytes(), saved);
        QVERIFY(!fixture.saver.savePending());
    }

    // The first save makes the one note; later saves change it and never add another.
    void theMemoIsOneNote()
    {
        Fixture fixture;
        // Before anything is saved there is no note, and the stored text is empty.
        QCOMPARE(fixture.saver.storedText(), QString());
        fixture.type("first");
        fixture.saver.save();
        QCOMPARE(fixture.notes().size(), 1);
        const QUuid id = fixture.notes().first().id;
        // The clock moves so the second save happens at another moment; the note still keeps its
        // id.
        fixture.time.advance(5s);
        fixture.type(" and second");
        fixture.saver.save();
        QCOMPARE(fixture.notes().size(), 1);
        QCOMPARE(fixture.notes().first().id, id);
        QCOMPARE(fixture.notes().first().text, QString("first and second"));
        QCOMPARE(fixture.saver.storedText(), QString("first and second"));
    }

    // Blanks and line breaks are part of the memo as stored.
    void theTextIsStoredUnchanged()
    {
        Fixture fixture;
        fixture.type("  hello \n");
        fixture.saver.save();
        QCOMPARE(fixture.notes().first().text, QString("  hello \n"));
    }

    // Saving an unchanged memo (every closing of the window does) writes nothing: the
    // file and the note's date stay as they were.
    void anUnchangedMemoIsNotWritten()
    {
        Fixture fixture;
        fixture.type("memo");
        fixture.saver.save();
        const Note before = fixture.notes().first();
        const QByteArray saved = fixture.data.fileBytes();
        // A minute passes so that any write would change the note's date, yet neither the note nor
        // the file may change.
        fixture.time.advance(60s);
        fixture.saver.save();
        QCOMPARE(fixture.notes().first(), before);
        QCOMPARE(fixture.data.fileBytes(), saved);
    }

    // An editor that cannot hold the stored text as it is (carriage returns become line
    // breaks) leaves the stored memo alone until its text really changes.
    void whatTheEditorCannotHoldIsKeptUntilEdited()
    {
        Fixture fixture;
        StoredData data;
        // The stored text has carriage returns, which the editor holds only as plain line breaks.
        data.notes = {noteAt("6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab", "a\r\nb\rc", 1.5)};
        fixture.data.model->setStored(data);
        const QByteArray saved = fixture.data.fileBytes();
        fixture.editorText = "a\nb\nc";
        // Marks the editor's current text as the form of the stored memo, so an equal editor text
        // later counts as unchanged.
        fixture.saver.shownInEditor();
        // This save writes nothing: the stored text keeps its carriage returns and the file keeps
        // the same bytes.
        fixture.saver.save();
        QCOMPARE(fixture.saver.storedText(), QString("a\r\nb\rc"));
        QCOMPARE(fixture.data.fileBytes(), saved);

        // A real edit replaces the stored text with the editor's form, and the carriage returns
        // are gone.
        fixture.type("!");
        fixture.saver.save();
        QCOMPARE(fixture.saver.storedText(), QString("a\nb\nc!"));
        // Typed back to what was shown: the stored text, not the editor's form of it.
        fixture.editorText = "a\nb\nc";
        fixture.saver.save();
        QCOMPARE(fixture.saver.storedText(), QString("a\nb\nc"));
    }

    // Only the first note is the memo; every other note survives every save unchanged.
    void otherNotesAreCarriedAlong()
    {
        Fixture fixture;
        const Note first = noteAt("6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab", "memo", 1.5);
        const Note second = noteAt("7f1c2d3e-4a5b-4c6d-8e7f-0123456789ab", "kept", 2.5);
        StoredData data;
        data.notes = {first, second};
        data.todos = {Todo(QUuid::fromString(u"8f1c2d3e-4a5b-4c6d-8e7f-0123456789ab"), "todo", true, DateTime{3})};
        fixture.data.model->setStored(data);
        QCOMPARE(fixture.saver.storedText(), QString("memo"));

        fixture.editorText = "changed";
        fixture.saver.edited();
        // Calling edited() and then waiting 450 ms is the automatic save, with no call to save().
        fixture.time.advance(450ms);
        QCOMPARE(fixture.notes().size(), 2);
        QCOMPARE(fixture.notes()[0].id, first.id);
        QCOMPARE(fixture.notes()[0].text, QString("changed"));
        QCOMPARE(fixture.notes()[1], second);
        QCOMPARE(fixture.data.model->stored().todos, data.todos);
    }

    // A store that could not read its file writes nothing; the memo lives on in memory.
    void nothingIsLostWhileSavingIsLocked()
    {
        // The data file holds bytes that cannot be read, so the store starts with saving locked.
        Fixture fixture(MemoStore::Start::unreadableFile);
        QVERIFY(fixture.data.store->saveLocked());
        const QByteArray original = fixture.data.fileBytes();
        fixture.type("not lost");
        fixture.time.advance(450ms);
        // Both the automatic save and the explicit one run. The text is kept by the saver and the
        // editor, while the file keeps its original bytes.
        fixture.saver.save();
        QCOMPARE(fixture.editorText, QString("not lost"));
        QCOMPARE(fixture.saver.storedText(), QString("not lost"));
        QCOMPARE(fixture.data.fileBytes(), original);
    }

    void aSaveNowDropsThePendingOne()
    {
        Fixture fixture;
        fixture.type("x");
        // save() right after typing writes at once; after the 450 ms pause has passed, the file
        // must still hold the same bytes.
        fixture.saver.save();
        const QByteArray saved = fixture.data.fileBytes();
        fixture.time.advance(1s);
        QCOMPARE(fixture.data.fileBytes(), saved);
    }

    void mailAddress_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("plain") << "hello" << QByteArray("mailto:?body=hello");
        // Every kind of line break becomes %0D%0A, so \n, \r\n and \r are all encoded the same
        // way.
        QTest::newRow("line breaks as CRLF") << "a\nb\r\nc\rd" << QByteArray("mailto:?body=a%0D%0Ab%0D%0Ac%0D%0Ad");
        // Characters that would start another header, a second query or a fragment are
        // percent-encoded, so the whole text stays in the body.
        QTest::newRow("no header or fragment can be added")
            << "x&to=a@b.example?subject=s#f" << QByteArray("mailto:?body=x%26to%3Da%40b.example%3Fsubject%3Ds%23f");
        // A blank becomes %20 and a plus becomes %2B, not a literal plus.
        QTest::newRow("blank and plus") << "1 + 1" << QByteArray("mailto:?body=1%20%2B%201");
        // Non-ASCII text is encoded as UTF-8, one %XX for each byte.
        QTest::newRow("Japanese as UTF-8") << "メモ" << QByteArray("mailto:?body=%E3%83%A1%E3%83%A2");
        QTest::newRow("percent itself") << "100%" << QByteArray("mailto:?body=100%25");
    }
    void mailAddress()
    {
        QFETCH(QString, body);
        QFETCH(QByteArray, address);
        const QUrl url = mailtoUrl(body);
        QVERIFY(url.isValid());
        QCOMPARE(url.toEncoded(), address);
    }

    void shareMenuCopiesTheText()
    {
        // All hooks are left empty; copying uses none of them.
        MemoShareMenu menu({});
        menu.setText("hello");
        menu.copyEntry()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("hello"));
    }

    // Saved as a text file where the user chose; a cancelled choice writes nothing, a
    // failed write says so.
    void shareMenuSavesATextFile()
    {
        QTemporaryDir folder;
        // This is what the chooser hook returns; clearing it later stands for a cancelled choice.
        QString chosen = folder.filePath("メモ.txt");
        QStringList warnings;
        QString suggested;
        // The hooks in order are a file chooser given the suggested path, a URL opener (left empty
        // here) and a warning sink.
        MemoShareMenu menu({[&](QWidget *, const QString &path) {
                                suggested = path;
                                return chosen;
                            },
            {}, [&](QWidget *, const QString &message) { warnings << message; }});
        menu.setText("hello\nworld");
        menu.saveEntry()->trigger();
        // The suggested name is メモ.txt; which folder it is offered in is checked in the next test.
        QVERIFY(suggested.endsWith("/メモ.txt"));
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the text as UTF-8, with its line break unchanged.
        QCOMPARE(QString::fromUtf8(file.readAll()), QString("hello\nworld"));
        QVERIFY(warnings.isEmpty());

        chosen.clear();
        menu.saveEntry()->trigger();
        QVERIFY(warnings.isEmpty());

        // A folder that does not exist makes the write fail, and the single warning names the
        // path.
        chosen = folder.filePath("missing/folder/memo.txt");
        menu.saveEntry()->trigger();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains("missing/folder/memo.txt"), qPrintable(warnings.first()));
    }

    // The file is first offered in the documents folder, or in the home folder where there
    // is none.
    void saveDialogStartsInTheDocumentsFolder()
    {
        // A temporary home folder, so the documents folder is looked up only among files this test
        // creates.
        TemporaryHome home;
        QString suggested;
        MemoShareMenu menu({[&](QWidget *, const QString &path) {
                                suggested = path;
                                return QString();
                            },
            {}, {}});
        menu.setText("hello");
        menu.saveEntry()->trigger();
        // With no documents folder, the home folder itself is offered.
        QCOMPARE(suggested, home.path() + "/メモ.txt");

        QVERIFY(QDir(home.path()).mkdir("Documents"));
        menu.saveEntry()->trigger();
        QCOMPARE(suggested, home.path() + "/Documents/メモ.txt");

        QVERIFY(QDir(home.path()).mkdir("書類"));
        // The XDG user-dirs file names another documents folder, and that folder wins over
        // Documents, which still exists.
        QVERIFY(writeAll(home.path() + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/書類\"\n"));
        menu.saveEntry()->trigger();
        QCOMPARE(suggested, home.path() + "/書類/メモ.txt");
    }

    void shareMenuHandsTheTextToTheMailProgram()
    {
        QList<QUrl> opened;
        // This is what the opener hook reports, so the test can simulate a mail program that
        // cannot be opened.
        bool opens = true;
        QStringList warnings;
        MemoShareMenu menu({{},
            [&](const QUrl &url) {
                opened << url;
                return opens;
            },
            [&](QWidget *, const QString &message) { warnings << message; }});
        menu.setText("hello");
        menu.mailEntry()->trigger();
        // The opened URL is the same mailto address that mailtoUrl builds for the text.
        QCOMPARE(opened, QList<QUrl>{mailtoUrl("hello")});
        QVERIFY(warnings.isEmpty());
        opens = false;
        menu.mailEntry()->trigger();
        // A failed open gives exactly one warning, with this message.
        QCOMPARE(warnings, QStringList{"メールのプログラムを開けません。"});
    }
};

// QTEST_MAIN creates a full application object, which the clipboard and the menu's widgets need.
QTEST_MAIN(TestMemo)
#include "test_memo.moc"
