#pragma once

#include "platform/status_item.h"
#include "platform/status_item/sni/sni_types.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QPointer>

#include <memory>

namespace zaz {

class DBusMenuExporter;

// The status item of Linux panels: an org.kde.StatusNotifierItem object of our own on the
// session bus, with its menu as com.canonical.dbusmenu and the text beside the icon as
// the XAyatanaLabel that GNOME's AppIndicator extension and Ayatana indicators show. It
// registers with the StatusNotifierWatcher whenever one appears, since the panel may
// start after the program or restart while it runs. Every change sends one signal, and
// only when something changed.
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
    Q_PROPERTY(QList<zaz::SniPixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noText)
    Q_PROPERTY(zaz::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menuPath)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
public:
    // `id` names the program to the panel (its application identifier), `title` to people.
    StatusNotifierItem(QDBusConnection bus, const QString &id, const QString &title);
    ~StatusNotifierItem() override;

    // StatusItem
    void setIcon(const QList<QImage> &sizes) override;
    void setLabel(const QString &text, const QString &guide) override;
    void setToolTip(const QString &text) override;
    void setMenu(QMenu *menu) override;
    bool isHostPresent() const override { return m_hostPresent; }

    // The bus name the item is published under.
    QString serviceName() const { return m_serviceName; }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_id; }
    QString title() const { return m_title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noText() const { return {}; }
    QList<SniPixmap> noPixmaps() const { return {}; }
    QList<SniPixmap> iconPixmap() const { return m_icon; }
    // The label goes under the title, so panels without labels show it on hover.
    SniToolTip toolTip() const { return {{}, {}, m_toolTip, m_label}; }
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
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString &status);
    Q_SCRIPTABLE void XAyatanaNewLabel(const QString &label, const QString &guide);

private slots:
    void registerWithWatcher();
    void askWhetherHostPresent();

private:
    void setHostPresent(bool present);
    void popUpMenu(int x, int y);

    QDBusConnection m_bus;
    QString m_serviceName;
    QString m_id;
    QString m_title;
    QList<SniPixmap> m_icon;
    QString m_toolTip;
    QString m_label;
    QString m_labelGuide;
    QPointer<QMenu> m_menu;
    std::unique_ptr<DBusMenuExporter> m_menuExporter;
    QDBusServiceWatcher m_watcherWatch;
    bool m_hostPresent = false;
};

} // namespace zaz
