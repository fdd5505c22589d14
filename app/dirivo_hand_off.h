#pragma once

#include "platform/frontmost_application.h"
#include "platform/workspace.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;

namespace zaz {

// Dirivo, a separate program, shows the keyboard shortcuts of another application. This
// remembers the application the user last worked in (never this program nor Dirivo:
// the menu that asks for the hand-off comes to the front itself) and hands its identifier
// to Dirivo, or offers Dirivo's guide page when no application on the desktop opens
// Dirivo's addresses.
class DirivoHandOff {
public:
    // `askForGuide` shows the alert and answers whether the user chose the guide page.
    DirivoHandOff(
        FrontmostApplication &frontmost, Workspace &workspace, qint64 ownProcessId, std::function<bool()> askForGuide);
    // Stops listening to the frontmost application.
    ~DirivoHandOff();

    // Another application came to the front.
    void appActivated(const ApplicationIdentity &application);
    // Opens Dirivo on the remembered application, or offers its guide page.
    void showDirivo();
    // Called when the guide page was chosen but nothing on the desktop could open it.
    std::function<void(const QUrl &page)> onPageNotOpened;

    const std::optional<ApplicationIdentity> &lastExternalApp() const { return m_lastExternalApp; }

    static const QString scheme;
    static const QUrl guidePage;
    // dirivo://show, with the application's identifier as the one query item "bundle".
    static QUrl showAddress(const QString &identifier);

private:
    FrontmostApplication &m_frontmost;
    Workspace &m_workspace;
    qint64 m_ownProcessId;
    std::function<bool()> m_askForGuide;
    // The desktop entries that open Dirivo's addresses, read at the start and at each
    // hand-off: finding them reads every desktop entry, too much for each change of window.
    QStringList m_dirivoHandlers;
    std::optional<ApplicationIdentity> m_lastExternalApp;
};

// The alert shown when Dirivo is missing: the guide page (the default) or nothing.
std::unique_ptr<QMessageBox> makeDirivoMissingAlert();
// Shows that alert and waits for the answer: true for the guide page.
bool askForDirivoGuide();
// Says that no browser could open `page`, with its address to open by hand.
void tellPageNotOpened(const QUrl &page);

} // namespace zaz
