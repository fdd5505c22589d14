#pragma once

#include "dashboard/todo/todo_list.h"

#include <QToolButton>

#include <functional>
#include <optional>

namespace zaz {

// The small button beside the entry that sets when the next reminder added is due:
// 「今日」「明日」, a day and time picked in a dialog, or none. The choice holds until it is
// cleared, after the next add.
class DueChooser : public QToolButton {
    Q_OBJECT

public:
    // `now` tells the day the words 「今日」 and 「明日」 mean.
    DueChooser(std::function<QDateTime()> now, QWidget *parent = nullptr);

    std::optional<TodoList::PlannedDue> choice() const { return m_choice; }
    void setChoice(std::optional<TodoList::PlannedDue> choice);

private:
    void pickDateTime();

    std::function<QDateTime()> m_now;
    std::optional<TodoList::PlannedDue> m_choice;
};

} // namespace zaz
