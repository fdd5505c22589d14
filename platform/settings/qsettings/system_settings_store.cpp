#include "platform/settings/qsettings/system_settings_store.h"

#include "base/app_identity.h"

#include "platform/user_folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace zaz {

namespace {

bool isRegularFileOrMissing(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

// Closes a settings file that QSettings made with the umask's modes. A link in its place
// (a dotfile manager keeps the file elsewhere) is written through, and the file it leads
// to is kept as private as our own would be.
void makePrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077))
        ::chmod(name.constData(), 0600);
}

} // namespace

SystemSettingsStore::SystemSettingsStore(const std::optional<QString> &file)
{
    if (file && isRegularFileOrMissing(*file))
        m_settings = std::make_unique<QSettings>(*file, QSettings::IniFormat);
}

std::optional<QString> SystemSettingsStore::applicationFile()
{
    const std::optional<QString> config = configHome();
    if (!config)
        return std::nullopt;
    // Not the application's name, which X takes as the window class: the file kept its
    // name when the class changed.
    return *config + u'/' + QCoreApplication::organizationName() + u'/' + QString::fromLatin1(appSettingsName) +
        QStringLiteral(".conf");
}

QVariant SystemSettingsStore::value(const QString &key) const
{
    return m_settings ? m_settings->value(key) : m_unsaved.value(key);
}

void SystemSettingsStore::setValue(const QString &key, const QVariant &value)
{
    if (!m_settings) {
        m_unsaved.insert(key, value);
        return;
    }
    const QString file = m_settings->fileName();
    makePrivateFolders(QFileInfo(file).absolutePath());
    m_settings->setValue(key, value);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        m_writeFailed = true;
    makePrivate(file);
}

bool SystemSettingsStore::keepsValues() const
{
    return m_settings && !m_writeFailed;
}

} // namespace zaz
