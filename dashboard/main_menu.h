#pragma once

#include <QList>

class QMenu;
class QMenuBar;
class QWidget;

namespace zaz {

// The main menu: application (about, quit), edit and window menus. The edit entries act
// on whichever text field has the focus.
// The three menus, in order, owned by `parent`; the dashboard's menu button shows them.
QList<QMenu *> buildMainMenus(QWidget *parent);
// The three menus in a bar; without a parent it is macOS's global menu bar.
QMenuBar *buildMainMenu(QWidget *parent);

} // namespace zaz
