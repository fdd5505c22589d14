#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zaz {

// Asks the user, in a dialog over `parent`, whether the program may keep their reminders
// in `folder`, and calls `answer` once when they have chosen; closing the dialog is a no.
// Returns at once: the window stays responsive while the question is open.
void askRemindersAccess(QWidget *parent, const QString &folder, std::function<void(bool yes)> answer);

} // namespace zaz
