#include "app/dirivo_hand_off.h"

#include <QMessageBox>
#include <QPushButton>

namespace zaz {

namespace {

// Dirivo's own identifier, as its windows give it.
const QString dirivoID = QStringLiteral("app.dirivo.shortcuts");

} // namespace

const QString DirivoHandOff::scheme = QStringLiteral("dirivo");
const QUrl DirivoHandOff::guidePage(QStringLiteral("https://dirivo.app/dirivo/"));

DirivoHandOff::DirivoHandOff(
    FrontmostApplication &frontmost, Workspace &workspace, qint64 ownProcessId, std::function<bool()> askForGuide)
    : m_frontmost(frontmost),
      m_workspace(workspace),
      m_ownProcessId(ownProcessId),
      m_askForGuide(std::move(askForGuide)),
      m_dirivoHandlers(workspace.urlSchemeHandlers(scheme))
{
    if (const std::optional<ApplicationIdentity> current = frontmost.current())
        appActivated(*current);
    frontmost.onActivated = [this](const ApplicationIdentity &application) { appActivated(application); };
}

DirivoHandOff::~DirivoHandOff()
{
    m_frontmost.onActivated = nullptr;
}

void DirivoHandOff::appActivated(const ApplicationIdentity &application)
{
    if (application.processId != 0 && application.processId == m_ownProcessId)
        return;
    // Dirivo by its identifier, or by the desktop entry that opens its addresses. An
    // application without an identifier is not Dirivo.
    if (!application.identifier.isEmpty() &&
        (application.identifier == dirivoID || m_dirivoHandlers.contains(application.identifier)))
        return;
    m_lastExternalApp = application;
}

void DirivoHandOff::showDirivo()
{
    // Read afresh, so that a Dirivo installed while the program runs is found.
    m_dirivoHandlers = m_workspace.urlSchemeHandlers(scheme);
    if (m_dirivoHandlers.isEmpty()) {
        if (m_askForGuide && m_askForGuide() && !m_workspace.openUrl(guidePage) && onPageNotOpened)
            onPageNotOpened(guidePage);
        return;
    }
    m_workspace.openUrl(showAddress(m_lastExternalApp ? m_lastExternalApp->identifier : QString()));
}

QUrl DirivoHandOff::showAddress(const QString &identifier)
{
    QUrl address;
    address.setScheme(scheme);
    address.setHost(QStringLiteral("show"));
    // The identifier comes from another program's window: every byte that could end the
    // value or start another item is percent-encoded, so it stays one value.
    if (!identifier.isEmpty())
        address.setQuery(
            QStringLiteral("bundle=") + QString::fromLatin1(QUrl::toPercentEncoding(identifier)), QUrl::StrictMode);
    return address;
}

std::unique_ptr<QMessageBox> makeDirivoMissingAlert()
{
    auto alert = std::make_unique<QMessageBox>();
    alert->setIcon(QMessageBox::Information);
    // Titled like the program's other windows; an untitled one would show the window class.
    alert->setWindowTitle(QStringLiteral("zaz"));
    alert->setText(QStringLiteral("Dirivoが必要です"));
    alert->setInformativeText(QStringLiteral("今のアプリのショートカット表示はDirivoが担当します。"));
    QPushButton *guide = alert->addButton(QStringLiteral("案内ページを開く"), QMessageBox::AcceptRole);
    QPushButton *cancel = alert->addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    alert->setDefaultButton(guide);
    alert->setEscapeButton(cancel);
    return alert;
}

bool askForDirivoGuide()
{
    const std::unique_ptr<QMessageBox> alert = makeDirivoMissingAlert();
    alert->exec();
    return alert->buttonRole(alert->clickedButton()) == QMessageBox::AcceptRole;
}

void tellPageNotOpened(const QUrl &page)
{
    QMessageBox alert;
    alert.setIcon(QMessageBox::Warning);
    alert.setText(QStringLiteral("ページを開けませんでした"));
    alert.setInformativeText(
        QStringLiteral("ページを開けるブラウザが見つかりません。次のアドレスを開いてください：\n%1")
            .arg(page.toString()));
    alert.setTextInteractionFlags(Qt::TextSelectableByMouse);
    alert.exec();
}

} // namespace zaz
