#include "platform/xdg/mime_associations.h"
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
