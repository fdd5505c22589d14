/*
 * Checks that buildMainMenu gives the window's bar every expected entry, that its edit entries act
 * only on the focused line edit, and that the close entry hides the window; entry looks actions up
 * by exact text across every menu.
 */
#include "dashboard/main_menu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

using namespace zaz;

// The edit entries have no target of their own: they act on the text field with the focus.
class TestMainMenu : public QObject {
    Q_OBJECT
private:
    // Returns the first action, in menu bar order, whose text matches the title exactly, and
    // nullptr when none does.
    static QAction *entry(QMenuBar *bar, const QString &title)
    {
        for (QAction *menu : bar->actions())
            for (QAction *action : menu->menu()->actions())
                if (action->text() == title)
                    return action;
        return nullptr;
    }

private slots:
    void editEntriesReachTheFocusedField()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *other = new QLineEdit("other");
        auto *field = new QLineEdit("メモの本文");
        layout->addWidget(other);
        layout->addWidget(field);
        QMenuBar *bar = buildMainMenu(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus only reaches a widget in the active window, so the field gets focus only after
        // activation is confirmed.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();

        // Every title must be found here before the triggers below use the result of entry.
        for (const char *title : {"すべてを選択", "カット", "元に戻す", "やり直す", "コピー", "ペースト", "しまう",
                 "閉じる", "zaz Assistantについて", "zaz Assistantを終了"})
            QVERIFY2(entry(bar, QString::fromUtf8(title)), title);

        entry(bar, "すべてを選択")->trigger();
        QCOMPARE(field->selectedText(), QString("メモの本文"));
        entry(bar, "カット")->trigger();
        QCOMPARE(field->text(), QString());
        entry(bar, "元に戻す")->trigger();
        QCOMPARE(field->text(), QString("メモの本文"));
        entry(bar, "やり直す")->trigger();
        QCOMPARE(field->text(), QString());
        // The unfocused field keeps its text, so the entries reached only the focused one.
        QCOMPARE(other->text(), QString("other"));

        entry(bar, "閉じる")->trigger();
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestMainMenu)
#include "test_main_menu.moc"
