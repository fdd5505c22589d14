/*
 * Builds the settings dialog from group boxes and keeps it a view of SettingsModel: each control's
 * click writes straight to the model, and the model's changed signal calls showModel, which sets
 * every control from the model's values. The two reminder radio buttons share a button group and
 * stand for one value, the folder path, with empty meaning this computer. The folder chooser is a
 * function passed in; systemFolderDialog supplies the platform's dialog.
 */
#include "dashboard/settings_window.h"

#include "dashboard/settings_model.h"
#include "platform/user_folders.h"
#include "widgets/push_button.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zaz {

namespace {

constexpr int spacing = 8;

// Each group gets a vertical layout, which callers reach through layout() to add widgets.
QGroupBox *makeGroup(const QString &title, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *column = new QVBoxLayout(group);
    column->setSpacing(spacing);
    return group;
}

} // namespace

SettingsWindow::ChooseFolder SettingsWindow::systemFolderDialog()
{
    return [](QWidget *parent, const QString &start) {
        // Gives an empty string when the user cancels, which chooseFolder treats as no change.
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("リマインダーのフォルダを選択"), start);
    };
}

SettingsWindow::SettingsWindow(SettingsModel &model, ChooseFolder folderDialog, QWidget *parent)
    : QDialog(parent),
      m_model(model),
      m_chooseFolderDialog(std::move(folderDialog)),
      m_loginStart(new QCheckBox(QStringLiteral("ログインしたらzazを起動する"), this)),
      m_sound(new QCheckBox(QStringLiteral("集中タイマーの終わりを音で知らせる"), this)),
      m_thisComputer(new QRadioButton(QStringLiteral("この端末（zazのフォルダ）"), this)),
      m_folder(new QRadioButton(QStringLiteral("ほかのフォルダ（vdir）"), this)),
      m_folderPath(new QLabel(this)),
      m_chooseFolder(new PushButton(QStringLiteral("フォルダを選択…"), this)),
      m_problem(new QLabel(this))
{
    setWindowTitle(QStringLiteral("設定"));

    QGroupBox *start = makeGroup(QStringLiteral("起動"), this);
    start->layout()->addWidget(m_loginStart);

    QGroupBox *focus = makeGroup(QStringLiteral("集中タイマー"), this);
    focus->layout()->addWidget(m_sound);

    QGroupBox *reminders = makeGroup(QStringLiteral("リマインダーの保存先"), this);
    auto *places = new QButtonGroup(this);
    places->addButton(m_thisComputer);
    places->addButton(m_folder);
    reminders->layout()->addWidget(m_thisComputer);
    reminders->layout()->addWidget(m_folder);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(spacing);
    // Under the radio button's text.
    folderRow->setContentsMargins(m_folder->sizeHint().height(), 0, 0, 0);
    m_folderPath->setTextFormat(Qt::PlainText);
    m_folderPath->setForegroundRole(QPalette::PlaceholderText);
    // A long path must not widen the window: it is cut and shown whole in the tooltip.
    m_folderPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Not auto-default, so Enter goes to the close button rather than opening the folder dialog.
    m_chooseFolder->setAutoDefault(false);
    folderRow->addWidget(m_folderPath, 1);
    folderRow->addWidget(m_chooseFolder);
    // The cast holds because makeGroup always gives a group a QVBoxLayout.
    static_cast<QVBoxLayout *>(reminders->layout())->addLayout(folderRow);

    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    auto *closeButton = new PushButton(QStringLiteral("閉じる"), buttons);
    buttons->addButton(closeButton, QDialogButtonBox::RejectRole);
    // Close carries the reject role, so it goes through rejected to QDialog::close.
    closeButton->setDefault(true);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addWidget(start);
    column->addWidget(focus);
    column->addWidget(reminders);
    column->addWidget(m_problem);
    column->addStretch();
    column->addWidget(buttons);
    setMinimumWidth(380);

    // clicked fires only on user action, so the setChecked calls in showModel never write back to
    // the model.
    connect(m_loginStart, &QCheckBox::clicked, this, [this](bool on) { m_model.setStartsAtLogin(on); });
    connect(m_sound, &QCheckBox::clicked, this, [this](bool on) { m_model.setFocusEndSound(on); });
    // An empty folder is how the model stores this computer.
    connect(m_thisComputer, &QRadioButton::clicked, this, [this] { m_model.setRemindersFolder({}); });
    // Another folder means nothing until one is chosen.
    connect(m_folder, &QRadioButton::clicked, this, [this] {
        // With a folder already set the click just keeps it; otherwise the dialog opens, and
        // cancelling it puts the buttons back on this computer through showModel.
        if (m_model.remindersFolder().isEmpty())
            chooseFolder();
    });
    connect(m_chooseFolder, &QPushButton::clicked, this, &SettingsWindow::chooseFolder);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // Changes made elsewhere in the model reach the controls too.
    connect(&m_model, &SettingsModel::changed, this, &SettingsWindow::showModel);
    showModel();
}

void SettingsWindow::chooseFolder()
{
    const QString current = m_model.remindersFolder();
    // Starts at the current folder, else the home folder, else an empty start.
    const QString start = current.isEmpty() ? homeFolder().value_or(QString()) : current;
    // Without a chooser the choice counts as cancelled.
    const QString folder = m_chooseFolderDialog ? m_chooseFolderDialog(this, start) : QString();
    if (!folder.isEmpty())
        m_model.setRemindersFolder(folder);
    // A cancelled choice leaves everything as it was, the radio buttons too.
    showModel();
}

void SettingsWindow::showModel()
{
    m_loginStart->setChecked(m_model.startsAtLogin());
    m_sound->setChecked(m_model.focusEndSound());
    const QString folder = m_model.remindersFolder();
    (folder.isEmpty() ? m_thisComputer : m_folder)->setChecked(true);
    m_folderPath->setText(folder.isEmpty() ? QStringLiteral("未選択") : QDir::toNativeSeparators(folder));
    // The tooltip shows the whole path that the ignored size policy may cut.
    m_folderPath->setToolTip(m_folderPath->text());
    m_problem->setText(m_model.problem());
    // The problem label takes space only while the model reports a problem.
    m_problem->setVisible(!m_model.problem().isEmpty());
}

} // namespace zaz
