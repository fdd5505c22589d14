#pragma once

class QMenuBar;
class QWidget;

// The main menu: application (about, quit), edit and window menus. The edit entries act
// on whichever text field has the focus. Without a parent the bar is macOS's global menu
// bar; on Linux a window (the dashboard) passes itself and shows it.
QMenuBar *buildMainMenu(QWidget *parent);
