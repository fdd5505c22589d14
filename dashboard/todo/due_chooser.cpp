/*
 * A tool button whose menu picks a planned due time for a new reminder: none, today, tomorrow, or
 * a date and time from a small dialog. The choice is kept as an optional PlannedDue, and the
 * button's text describes it relative to the injected clock.
 */
#include "dashboard/todo/due_chooser.h"

#include "dashboard/todo/due_words.h"

#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QVBoxLayout>

namespace zaz {

namespace {

const QString noDue = QStringLiteral("期限なし");

} // namespace

DueChooser::DueChooser(std::function<QDateTime()> now, QWidget *parent) : QToolButton(parent), m_now(std::move(now))
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAccessibleName(QStringLiteral("期限"));
    setToolTip(QStringLiteral("追加するリマインダーの期限"));
    auto *menu = new QMenu(this);
    menu->addAction(noDue, this, [this] { setChoice(std::nullopt); });
    // Today and tomorrow are marked as whole days, with isDate true.
    menu->addAction(QStringLiteral("今日"), this, [this] { setChoice(TodoList::PlannedDue{m_now(), true}); });
    menu->addAction(QStringLiteral("明日"), this, [this] {
        setChoice(TodoList::PlannedDue{m_now().addDays(1), true});
    });
    menu->addAction(QStringLiteral("日時を指定…"), this, &DueChooser::pickDateTime);
    setMenu(menu);
    setChoice(std::nullopt);
}

void DueChooser::setChoice(std::optional<TodoList::PlannedDue> choice)
{
    m_choice = std::move(choice);
    if (!m_choice) {
        setText(noDue);
        return;
    }
    // A throwaway Reminder carrying only due and dueIsDate lets due_words describe the choice as
    // it would a saved reminder.
    Reminder planned;
    planned.due = m_choice->when;
    planned.dueIsDate = m_choice->isDate;
    // The text is only set here, so it describes the choice as of the moment it was made.
    setText(due_words::describe(planned, m_now()));
}

void DueChooser::pickDateTime()
{
    QDialog dialog(window());
    dialog.setWindowTitle(QStringLiteral("日時を指定"));
    auto *edit = new QDateTimeEdit(&dialog);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
    // An hour from now, on the hour, unless a time is chosen already.
    const QDateTime now = m_now().toLocalTime();
    // Example: at 14:37 nextHour is 14:00, and one hour later gives 15:00.
    const QDateTime nextHour(now.date(), QTime(now.time().hour(), 0));
    // A date-only choice such as today or tomorrow does not seed the editor; only an earlier
    // picked time does.
    edit->setDateTime(m_choice && !m_choice->isDate ? m_choice->when.toLocalTime() : nextHour.addSecs(3600));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(edit);
    column->addWidget(buttons);
    // Cancel keeps the previous choice; the dialog lives on the stack and takes its children with
    // it when the method returns.
    if (dialog.exec() == QDialog::Accepted)
        setChoice(TodoList::PlannedDue{edit->dateTime(), false});
}

} // namespace zaz
