/*
 * Asks, in a window-modal question box that returns at once, whether reminders may be kept in a
 * folder, and hands the yes or no to a callback.
 */
#include "dashboard/todo/reminders_access_dialog.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace zaz {

void askRemindersAccess(QWidget *parent, const QString &folder, std::function<void(bool yes)> answer)
{
    auto *box = new QMessageBox(parent);
    // The box frees itself once closed, so no one else has to delete it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("リマインダーと連携"));
    box->setText(QStringLiteral("リマインダーをこのフォルダに保存して使います。よろしいですか？"));
    box->setInformativeText(QDir::toNativeSeparators(folder));
    QPushButton *yes = box->addButton(QStringLiteral("許可"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("許可しない"), QMessageBox::RejectRole);
    box->setDefaultButton(yes);
    // finished comes however the box closes; only the allow button makes clickedButton equal
    // `yes`, so any other close answers false.
    QObject::connect(box, &QMessageBox::finished, box,
        [box, yes, answer = std::move(answer)] { answer(box->clickedButton() == yes); });
    box->open();
}

} // namespace zaz
