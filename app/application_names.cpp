#include "app/application_names.h"

#include "base/app_identity.h"
#include "base/resource_path.h"
#include "companion/picture_file.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

#include <algorithm>

namespace zaz {

namespace {

// The installed icon theme's icon at every size; run from a build folder, where no theme
// holds it, the mascot's picture.
QIcon applicationIcon()
{
    const QIcon installed = QIcon::fromTheme(QString::fromLatin1(appID));
    if (!installed.isNull())
        return installed;
    const std::optional<QString> mascot = resource(QStringLiteral("assets/ruvove-mascot.png"));
    return mascot ? QIcon(QPixmap::fromImage(readPictureFile(*mascot))) : QIcon();
}

} // namespace

void setApplicationNames()
{
    // "app.zaz.assistant": the organisation's domain is "zaz.app".
    QStringList parts = QString::fromLatin1(appID).split(u'.');
    parts.removeLast();
    std::reverse(parts.begin(), parts.end());
    QCoreApplication::setOrganizationDomain(parts.join(u'.'));
    QCoreApplication::setOrganizationName(parts.first());
    // X11 takes the window class from the application's name.
    QCoreApplication::setApplicationName(QString::fromLatin1(appWindowClass));
    QCoreApplication::setApplicationVersion(appVersion());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(appID));
}

void setApplicationIcon()
{
    QGuiApplication::setWindowIcon(applicationIcon());
}

} // namespace zaz
