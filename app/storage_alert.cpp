#include "app/storage_alert.h"

#include <QMessageBox>

namespace zaz {

StorageAlert::StorageAlert(Show show) : m_show(std::move(show))
{
}

void StorageAlert::report(const QString &message)
{
    if (m_lastShown == message)
        return;
    m_lastShown = message;
    m_show(message);
}

void showStorageAlert(const QString &message)
{
    auto *alert = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("zaz"), QStringLiteral("データを保存できません"), QMessageBox::Ok);
    alert->setInformativeText(message);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    // The program has no window in front to hang it on: it comes forward by itself.
    alert->show();
    alert->raise();
    alert->activateWindow();
}

} // namespace zaz
