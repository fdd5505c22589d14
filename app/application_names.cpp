#include "app/application_names.h"

#include "base/app_identity.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace zaz {

void setApplicationNames()
{
    // "app.zaz.assistant": the organisation's domain is "zaz.app", the program "assistant".
    QStringList parts = QString::fromLatin1(appID).split(u'.');
    const QString program = parts.takeLast();
    std::reverse(parts.begin(), parts.end());
    QCoreApplication::setOrganizationDomain(parts.join(u'.'));
    QCoreApplication::setOrganizationName(parts.first());
    QCoreApplication::setApplicationName(program);
}

} // namespace zaz
