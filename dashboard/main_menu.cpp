/*
 * Builds the application, edit and window menus as plain QMenus whose entries hold no target of
 * their own: a triggered entry runs a function that looks up the focused widget or the active
 * window at that moment and acts on it. buildMainMenus returns the three menus parented to the
 * caller's widget; buildMainMenu puts the same three in a new menu bar.
 */
#include "dashboard/main_menu.h"

#include "dashboard/about_box.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace zaz {

namespace {

// The role lets Qt on macOS move about and quit into the application menu; with the menu as the
// connection's context, the action stops running once the menu is destroyed.
QAction *addEntry(QMenu *menu, const QString &title, const QKeySequence &key, QAction::MenuRole role,
    const std::function<void()> &action)
{
    QAction *entry = menu->addAction(title);
    entry->setShortcut(key);
    entry->setMenuRole(role);
    QObject::connect(entry, &QAction::triggered, menu, action);
    return entry;
}

// Like a menu entry without a target: whatever has the focus handles it, if it can.
std::function<void()> toFocusWidget(const char *slot)
{
    // The slot is looked up by name when the entry fires; a focused widget without such a slot
    // makes invokeMethod fail, and nothing happens.
    return [slot] {
        if (QWidget *focus = QApplication::focusWidget())
            QMetaObject::invokeMethod(focus, slot);
    };
}

std::function<void()> toActiveWindow(std::function<void(QWidget *)> operation)
{
    // The window is found when the entry fires, not when the menu is built, so the shortcut
    // follows whichever window is active then.
    return [operation] {
        if (QWidget *window = QApplication::activeWindow())
            operation(window);
    };
}

void showAbout()
{
    // Without a parent the box stands on its own; open() returns at once instead of waiting for
    // the box to close.
    createAboutBox(nullptr)->open();
}

} // namespace

QList<QMenu *> buildMainMenus(QWidget *parent)
{
    auto *application = new QMenu(QStringLiteral("zaz Assistant"), parent);
    addEntry(application, QStringLiteral("zaz Assistantについて"), {}, QAction::AboutRole, showAbout);
    application->addSeparator();
    addEntry(application, QStringLiteral("zaz Assistantを終了"), QKeySequence(Qt::CTRL | Qt::Key_Q), QAction::QuitRole,
        &QCoreApplication::quit);

    auto *edit = new QMenu(QStringLiteral("編集"), parent);
    addEntry(
        edit, QStringLiteral("元に戻す"), QKeySequence(Qt::CTRL | Qt::Key_Z), QAction::NoRole, toFocusWidget("undo"));
    addEntry(edit, QStringLiteral("やり直す"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QAction::NoRole,
        toFocusWidget("redo"));
    edit->addSeparator();
    addEntry(edit, QStringLiteral("カット"), QKeySequence(Qt::CTRL | Qt::Key_X), QAction::NoRole, toFocusWidget("cut"));
    addEntry(
        edit, QStringLiteral("コピー"), QKeySequence(Qt::CTRL | Qt::Key_C), QAction::NoRole, toFocusWidget("copy"));
    addEntry(
        edit, QStringLiteral("ペースト"), QKeySequence(Qt::CTRL | Qt::Key_V), QAction::NoRole, toFocusWidget("paste"));
    addEntry(edit, QStringLiteral("すべてを選択"), QKeySequence(Qt::CTRL | Qt::Key_A), QAction::NoRole,
        toFocusWidget("selectAll"));

    auto *window = new QMenu(QStringLiteral("ウインドウ"), parent);
    addEntry(window, QStringLiteral("しまう"), QKeySequence(Qt::CTRL | Qt::Key_M), QAction::NoRole,
        toActiveWindow(&QWidget::showMinimized));
    addEntry(window, QStringLiteral("閉じる"), QKeySequence(Qt::CTRL | Qt::Key_W), QAction::NoRole,
        toActiveWindow(&QWidget::close));
    return {application, edit, window};
}

QMenuBar *buildMainMenu(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    // The menus are parented to the bar itself, so they are destroyed with it.
    for (QMenu *menu : buildMainMenus(bar))
        bar->addMenu(menu);
    return bar;
}

} // namespace zaz
