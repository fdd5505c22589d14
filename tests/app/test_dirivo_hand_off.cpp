#include "app/dirivo_hand_off.h"
#include "tests/support/fake_frontmost_application.h"
#include "tests/support/fake_workspace.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using namespace zaz;

namespace {

constexpr qint64 ownPid = 500;

const ApplicationIdentity editor{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 41};
const ApplicationIdentity thisProgram{QStringLiteral("app.zaz.assistant"), QStringLiteral("zaz"), ownPid};
const ApplicationIdentity dirivo{QStringLiteral("app.dirivo.shortcuts"), QStringLiteral("Dirivo"), 77};

} // namespace

// The desktop is the fake one: the test brings applications to the front and installs
// Dirivo (a handler of its address scheme) or not; the alert answers as the test says.
class TestDirivoHandOff : public QObject {
    Q_OBJECT
private:
    FakeFrontmostApplication m_frontmost;
    FakeWorkspace m_workspace;
    int m_asked = 0;
    bool m_chooseGuide = false;

    std::unique_ptr<DirivoHandOff> make()
    {
        return std::make_unique<DirivoHandOff>(m_frontmost, m_workspace, ownPid, [this] {
            ++m_asked;
            return m_chooseGuide;
        });
    }

private slots:
    void init()
    {
        m_frontmost = FakeFrontmostApplication();
        m_workspace = FakeWorkspace();
        m_asked = 0;
        m_chooseGuide = false;
    }

    // The menu that asks for the hand-off comes to the front itself, and Dirivo comes to
    // the front when it shows: neither may replace the application the user worked in.
    void remembersTheLastOtherApplication()
    {
        m_workspace.install(QStringLiteral("dirivo"), QStringLiteral("dirivo-handler"));
        const auto handOff = make();
        QVERIFY(!handOff->lastExternalApp());
        m_frontmost.activate(editor);
        QCOMPARE(handOff->lastExternalApp(), std::optional(editor));
        for (const ApplicationIdentity &ignored : {thisProgram, dirivo,
                 ApplicationIdentity{QStringLiteral("dirivo-handler"), QStringLiteral("Dirivo"), 78}}) {
            m_frontmost.activate(ignored);
            QCOMPARE(handOff->lastExternalApp(), std::optional(editor));
        }
        // An application that gives no identifier is still another application.
        const ApplicationIdentity unnamed{{}, {}, 90};
        m_frontmost.activate(unnamed);
        QCOMPARE(handOff->lastExternalApp(), std::optional(unnamed));
    }

    void startsFromTheApplicationInFrontAtLaunch()
    {
        m_frontmost.activate(editor);
        QCOMPARE(make()->lastExternalApp(), std::optional(editor));
        m_frontmost.activate(thisProgram);
        QVERIFY(!make()->lastExternalApp());
    }

    void handsTheApplicationToDirivo()
    {
        m_workspace.install(QStringLiteral("dirivo"), QStringLiteral("dirivo-handler"));
        const auto handOff = make();
        handOff->showDirivo();
        m_frontmost.activate(editor);
        m_frontmost.activate(thisProgram);
        handOff->showDirivo();
        m_frontmost.activate(ApplicationIdentity{{}, {}, 90});
        handOff->showDirivo();
        // Without an application, or one without an identifier: the bare address.
        QCOMPARE(m_workspace.opened,
            (QList<QUrl>{QUrl(QStringLiteral("dirivo://show")),
                QUrl(QStringLiteral("dirivo://show?bundle=org.example.Editor")),
                QUrl(QStringLiteral("dirivo://show"))}));
        QCOMPARE(m_asked, 0);
    }

    // The identifier is read from another program's window: whatever it holds, it stays
    // the one value of the one query item, and scheme and host stay Dirivo's.
    void theIdentifierStaysOneQueryValue_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("another item") << QStringLiteral("org.example.A&bundle=evil");
        QTest::newRow("a fragment") << QStringLiteral("a#b");
        QTest::newRow("encoded bytes") << QStringLiteral("a%26b%00");
        QTest::newRow("plus and space") << QStringLiteral("a+b c");
        QTest::newRow("a path") << QStringLiteral("../../etc/passwd");
        QTest::newRow("a command") << QStringLiteral("$(rm -rf ~);`id`");
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc\r");
        QTest::newRow("another address") << QStringLiteral("https://example.org/?x=1");
        QTest::newRow("non-ASCII") << QStringLiteral("メモ帳");
    }
    void theIdentifierStaysOneQueryValue()
    {
        QFETCH(QString, identifier);
        const QUrl address = DirivoHandOff::showAddress(identifier);
        QVERIFY(address.isValid());
        QCOMPARE(address.scheme(), QStringLiteral("dirivo"));
        QCOMPARE(address.host(), QStringLiteral("show"));
        QCOMPARE(address.path(), QString());
        QVERIFY(!address.hasFragment());
        const QUrlQuery query(address);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(query.queryItemValue(QStringLiteral("bundle"), QUrl::FullyDecoded), identifier);
        // What goes out is plain ASCII with nothing but the one "=" unencoded.
        const QByteArray sent = address.toEncoded();
        QVERIFY(sent.startsWith("dirivo://show?bundle="));
        const QByteArray value = sent.mid(qstrlen("dirivo://show?bundle="));
        for (char c : value)
            QVERIFY2(QByteArrayView("-._~%").contains(c) || std::isalnum(static_cast<unsigned char>(c)), value);
    }

    void withoutDirivoOffersTheGuidePage_data()
    {
        QTest::addColumn<bool>("chooseGuide");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("guide page") << true << QList<QUrl>{DirivoHandOff::guidePage};
        QTest::newRow("cancel") << false << QList<QUrl>{};
    }
    void withoutDirivoOffersTheGuidePage()
    {
        QFETCH(bool, chooseGuide);
        QFETCH(QList<QUrl>, opened);
        m_chooseGuide = chooseGuide;
        const auto handOff = make();
        m_frontmost.activate(editor);
        handOff->showDirivo();
        QCOMPARE(m_asked, 1);
        QCOMPARE(m_workspace.opened, opened);
        QCOMPARE(DirivoHandOff::guidePage.path(), QStringLiteral("/dirivo/"));
    }

    // Chosen, the guide page that no browser opens is reported, with its address.
    void aGuidePageNothingOpensIsReported()
    {
        m_chooseGuide = true;
        m_workspace.opens = false;
        const auto handOff = make();
        QList<QUrl> reported;
        handOff->onPageNotOpened = [&](const QUrl &page) { reported << page; };
        handOff->showDirivo();
        QCOMPARE(reported, QList<QUrl>{DirivoHandOff::guidePage});

        m_workspace.opens = true;
        handOff->showDirivo();
        QCOMPARE(reported.size(), 1);
    }

    void theAlertSaysWhatIsMissing()
    {
        const std::unique_ptr<QMessageBox> alert = makeDirivoMissingAlert();
        QCOMPARE(alert->windowTitle(), QStringLiteral("zaz"));
        QCOMPARE(alert->text(), QStringLiteral("Dirivoが必要です"));
        QCOMPARE(alert->informativeText(), QStringLiteral("今のアプリのショートカット表示はDirivoが担当します。"));
        const QList<QAbstractButton *> buttons = alert->buttons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(alert->defaultButton()->text(), QStringLiteral("案内ページを開く"));
        QCOMPARE(alert->buttonRole(alert->defaultButton()), QMessageBox::AcceptRole);
        QCOMPARE(alert->escapeButton()->text(), QStringLiteral("キャンセル"));
    }
};

QTEST_MAIN(TestDirivoHandOff)
#include "test_dirivo_hand_off.moc"
