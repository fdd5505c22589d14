/*
 * Installs Qt's Japanese translation into the application once, then checks that texts Qt itself
 * supplies each contain at least one Japanese character: the entries of a line edit's standard
 * context menu, and the buttons and visible labels of Qt's own save dialog.
 */
#include "app/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace zaz;

namespace {

// The texts of a menu's entries, separators left out.
QStringList entryTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

bool hasJapanese(const QString &text)
{
    // A single UTF-16 unit at or above U+3000, where CJK punctuation, kana and ideographs begin,
    // is enough, so texts mixing Japanese with shortcut letters or Latin words still pass.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

} // namespace

// Qt's own texts in a Japanese interface, under any locale (the test runs under C).
class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    // If initTestCase fails, QtTest runs none of the other test functions, so a missing
    // translation file is reported once rather than as a failure in every test.
    void initTestCase() { QVERIFY2(installQtJapanese(*qApp), "qtbase_ja.qm (qt6-translations-l10n) not found"); }

    void aLineEditsContextMenu()
    {
        QLineEdit edit("text");
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        const QStringList texts = entryTexts(*menu);
        // An empty menu would let the loop below pass with no checks, so at least one entry is
        // required.
        QVERIFY(!texts.isEmpty());
        for (const QString &text : texts)
            QVERIFY2(hasJapanese(text), qPrintable(text));
    }

    void theFileDialog()
    {
        QFileDialog dialog(nullptr, "保存", QDir::tempPath());
        // Qt's widget dialog is forced because a platform dialog takes its texts from outside Qt.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog is shown so that isVisible on the labels reports only the ones save mode
        // actually displays.
        dialog.show();
        const auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        const QList<QAbstractButton *> shown = buttons->buttons();
        QVERIFY(!shown.isEmpty());
        for (const QAbstractButton *button : shown)
            QVERIFY2(hasJapanese(button->text()), qPrintable(button->text()));
        // The labels beside the fields ("File name:", "Look in:").
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            if (!label->text().isEmpty() && label->isVisible())
                QVERIFY2(hasJapanese(label->text()), qPrintable(label->text()));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "test_qt_translations.moc"
