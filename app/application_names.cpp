#include "app/application_names.h"

#include "base/app_identity.h"
#include "base/resource_path.h"
#include "companion/picture_file.h"
#include "tools/app-icons/app_icon.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

#include <algorithm>

namespace zaz {

namespace {

QImage resourcePicture(const QString &path)
{
    const std::optional<QString> file = resource(path);
    return file ? readPictureFile(*file) : QImage();
}

// The installed icon theme's icon at every size; run from a build folder, where no theme
// holds it, the same pictures drawn at the same sizes, so that a switcher asking for 64 px
// gets a sharp one rather than the mascot scaled.
QIcon applicationIcon()
{
    const QIcon installed = QIcon::fromTheme(QString::fromLatin1(appID));
    if (!installed.isNull())
        return installed;
    const IconArt art{resourcePicture(QStringLiteral("assets/ruvove-mascot.png")),
        resourcePicture(QStringLiteral("assets/menubar/face-default.png")),
        resourcePicture(QStringLiteral("assets/menubar/face-default@2x.png"))};
    if (art.mascot.isNull() || art.face.isNull() || art.face2x.isNull())
        return {};
    QIcon icon;
    for (const int size : appIconSizes)
        icon.addPixmap(QPixmap::fromImage(appIcon(size, art)));
    return icon;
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
