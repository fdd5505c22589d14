#include "platform/xdg/mime_associations.h"
#include "platform/xdg/xdg_workspace.h"
#include "tests/support/files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zaz;

namespace {

const QString scheme = QStringLiteral("x-scheme-handler/dirivo");

} // namespace

// Handlers of an address scheme as the desktop's MIME associations resolve them, over a
// user's and a system's folders of the test's own.
class TestMimeAssociations : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_root;
    MimeFolders m_folders;

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    void write(const QString &relative, const QByteArray &text) { QVERIFY(writeAll(path(relative), text)); }

    void entry(const QString &relative, const QByteArray &extra)
    {
        write(relative, "[Desktop Entry]\nType=Application\nName=X\nExec=x %u\n" + extra);
    }

private slots:
    void init()
    {
        QVERIFY(QDir(m_root.path()).removeRecursively());
        QVERIFY(QDir().mkpath(m_root.path()));
        m_folders = {{path("config"), path("etc-xdg")}, {path("user/applications"), path("system/applications")}, {}};
    }

    // The type whose handlers open an address: a folder's, a file's, or its scheme's.
    void addressesByTheirHandledType_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("type");
        QTest::newRow("folder") << QUrl::fromLocalFile(QDir::tempPath()) << "inode/directory";
        QTest::newRow("web page") << QUrl("https://dirivo.app/dirivo/") << "x-scheme-handler/https";
        QTest::newRow("mail, scheme in capitals") << QUrl("MAILTO:?body=x") << "x-scheme-handler/mailto";
        QTest::newRow("Dirivo") << QUrl("dirivo://show") << "x-scheme-handler/dirivo";
    }
    void addressesByTheirHandledType()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, type);
        QCOMPARE(XdgWorkspace::handledType(url), type);
    }

    // With no application on the desktop for it, an address is not handed to xdg-open
    // (which would take it and fail unseen): the caller hears it was not opened.
    void nothingOpensWhatNoApplicationHandles()
    {
        const QList<QByteArray> names{"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
        QList<QByteArray> old;
        for (const QByteArray &name : names) {
            old << qgetenv(name);
            qputenv(name, QFile::encodeName(path(QString::fromLatin1(name))));
        }
        XdgWorkspace workspace;
        QVERIFY(!workspace.openUrl(QUrl::fromLocalFile(m_root.path())));
        QVERIFY(!workspace.openUrl(QUrl("https://dirivo.app/dirivo/")));
        for (qsizetype index = 0; index < names.size(); ++index)
            qputenv(names[index], old[index]);
    }

    void declaredTypesMakeHandlers()
    {
        QCOMPARE(mimeHandlers(scheme, m_folders), QStringList());
        entry("system/applications/dirivo.desktop", "MimeType=text/plain;x-scheme-handler/dirivo;\n");
        entry("system/applications/other.desktop", "MimeType=x-scheme-handler/https;\n");
        // Folders below an application folder are part of the entry's id.
        entry("user/applications/vendor/dirivo-beta.desktop", "MimeType=x-scheme-handler/dirivo\n");
        QCOMPARE(mimeHandlers(scheme, m_folders), (QStringList{"dirivo", "vendor-dirivo-beta"}));
    }

    void entriesThatDoNotCount_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nType=Application\nHidden=true\n"
                                              "MimeType=x-scheme-handler/dirivo;\n");
        QTest::newRow("a link, not an application")
            << QByteArray("[Desktop Entry]\nType=Link\nURL=https://example.org\nMimeType=x-scheme-handler/dirivo;\n");
        QTest::newRow("the type in another group")
            << QByteArray("[Desktop Entry]\nType=Application\n[Desktop Action x]\nMimeType=x-scheme-handler/dirivo;\n");
        QTest::newRow("a longer type") << QByteArray("[Desktop Entry]\nType=Application\n"
                                                     "MimeType=x-scheme-handler/dirivo2;\n");
    }
    void entriesThatDoNotCount()
    {
        QFETCH(QByteArray, text);
        write("system/applications/dirivo.desktop", text);
        QCOMPARE(mimeHandlers(scheme, m_folders), QStringList());
    }

    // The user's copy of an entry hides the system's, whatever either says.
    void theUsersEntryHidesTheSystems()
    {
        entry("system/applications/dirivo.desktop", "MimeType=x-scheme-handler/dirivo;\n");
        write("user/applications/dirivo.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
        QCOMPARE(mimeHandlers(scheme, m_folders), QStringList());
    }

    void associationsChooseAddAndRemove()
    {
        entry("system/applications/a.desktop", "MimeType=x-scheme-handler/dirivo;\n");
        entry("system/applications/b.desktop", "MimeType=x-scheme-handler/dirivo;\n");
        entry("system/applications/c.desktop", "");
        entry("system/applications/d.desktop", "");
        // The user removes a and chooses d; the system adds c; a default that is not
        // installed is passed over.
        write("config/mimeapps.list",
            "[Default Applications]\nx-scheme-handler/dirivo=missing;d;\n"
            "[Removed Associations]\nx-scheme-handler/dirivo=a;\n");
        write("system/applications/mimeapps.list", "[Added Associations]\nx-scheme-handler/dirivo=c;\n");
        QCOMPARE(mimeHandlers(scheme, m_folders), (QStringList{"d", "c", "b"}));

        // A desktop's own list comes before the general one.
        m_folders.desktops = {"gnome"};
        write("config/gnome-mimeapps.list", "[Default Applications]\nx-scheme-handler/dirivo=b\n");
        QCOMPARE(mimeHandlers(scheme, m_folders).value(0), QStringLiteral("b"));

        // Removals take the other handlers away; the default chosen stays.
        write("config/gnome-mimeapps.list", "[Removed Associations]\nx-scheme-handler/dirivo=b;c;\n");
        QCOMPARE(mimeHandlers(scheme, m_folders), QStringList{"d"});
    }
};

QTEST_GUILESS_MAIN(TestMimeAssociations)
#include "test_mime_associations.moc"
