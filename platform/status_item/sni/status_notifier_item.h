#pragma once

#include "platform/status_item.h"
#include "platform/status_item/sni/sni_types.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace zaz {

class DBusMenuExporter;

// The status item of Linux panels: an org.kde.StatusNotifierItem object of our own on the
// session bus, with its menu as com.canonical.dbusmenu and the text beside the icon as
// the XAyatanaLabel that GNOME's AppIndicator extension and Ayatana indicators show. It
// registers with the StatusNotifierWatcher whenever one appears, since the panel may
// start after the program or restart while it runs. Every change sends one signal, and
// only when something changed.
//
// Whether the panel draws the label is told by the program that owns the watcher's name:
// the hosts that draw it also run the watcher (gnome-shell with the AppIndicator
// extension, the Ayatana and Unity indicator services); xfce4-panel, KDE Plasma, LXQt
// and the rest draw no label, and so does any host that cannot be named.
class StatusNotifierItem : public QObject, public StatusItem {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ noText)
    Q_PROPERTY(QString IconName READ noText)
    Q_PROPERTY(QList<zaz::SniPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noText)
    Q_PROPERTY(QList<zaz::SniPixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noText)
    Q_PROPERTY(QList<zaz::SniPixmap> AttentionIconPixmap READ attentionIconPixmap)
    Q_PROPERTY(QString AttentionMovieName READ noText)
    Q_PROPERTY(zaz::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menuPath)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
public:
    // The program a process runs, where known.
    using ProgramOfProcess = std::function<std::optional<QString>(qint64 pid)>;

    // `id` names the program to the panel (its application identifier), `title` to people.
    // `programOf` names the program running the watcher; left empty, the system tells.
    StatusNotifierItem(QDBusConnection bus, const QString &id, const QString &title, ProgramOfProcess programOf = {});
    ~StatusNotifierItem() override;

    // StatusItem
    void setIcon(const QList<QImage> &sizes) override;
    void setLabel(const QString &text, const QString &guide) override;
    void setToolTip(const QString &title, const QString &text) override;
    void setAttention(const QList<QImage> &sizes) override;
    void setMenu(QMenu *menu) override;
    bool isHostPresent() const override { return m_hostPresent; }
    bool showsLabel() const override { return m_showsLabel; }

    // Whether the host run by `program` draws XAyatanaLabel.
    static bool programDrawsLabels(const QString &program);

    // The bus name the item is published under.
    QString serviceName() const { return m_serviceName; }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_id; }
    QString title() const { return m_title; }
    QString status() const;
    int windowId() const { return 0; }
    QString noText() const { return {}; }
    QList<SniPixmap> noPixmaps() const { return {}; }
    QList<SniPixmap> iconPixmap() const { return m_icon; }
    QList<SniPixmap> attentionIconPixmap() const { return m_attentionIcon; }
    SniToolTip toolTip() const { return {{}, {}, m_toolTipTitle, m_toolTipText}; }
    bool itemIsMenu() const { return true; }
    QDBusObjectPath menuPath() const;
    QString label() const { return m_label; }
    QString labelGuide() const { return m_labelGuide; }

public slots:
    // Clicks the panel forwards although the item declares itself a menu: open it there.
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString &orientation);

signals:
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString &status);
    Q_SCRIPTABLE void XAyatanaNewLabel(const QString &label, const QString &guide);

private slots:
    void registerWithWatcher();
    void askWhetherHostPresent();

private:
    void setHostPresent(bool present);
    // Learns from the watcher's owner whether the panel draws labels.
    void askWhoHosts();
    void setShowsLabel(bool shows);
    void popUpMenu(int x, int y);

    QDBusConnection m_bus;
    QString m_serviceName;
    QString m_id;
    QString m_title;
    QList<SniPixmap> m_icon;
    // Not empty while the item asks for attention.
    QList<SniPixmap> m_attentionIcon;
    ProgramOfProcess m_programOf;
    QString m_toolTipTitle;
    QString m_toolTipText;
    QString m_label;
    QString m_labelGuide;
    QPointer<QMenu> m_menu;
    std::unique_ptr<DBusMenuExporter> m_menuExporter;
    QDBusServiceWatcher m_watcherWatch;
    bool m_hostPresent = false;
    bool m_showsLabel = false;
};

} // namespace zaz
