/*
 * Builds the settings dialog over SettingsModel and CalDavSetup, which hold all the state; the
 * widgets only forward clicks and then redraw. Every redraw goes through showModel, which runs
 * whenever either object emits changed. It sets the checkboxes and the place radio from the model
 * rather than from the click, then showCalDav fills the CalDAV form. One flag kept only by the
 * window, m_calDavChosen, keeps the CalDAV radio selected while no account exists, because the
 * model cannot store that place yet. Folders are chosen through a replaceable function,
 * systemFolderDialog by default.
 */
#include "settings/settings_window.h"

#include "platform/user_folders.h"
#include "settings/caldav_setup.h"
#include "settings/settings_model.h"
#include "widgets/push_button.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zaz {

namespace {

constexpr int controlSpacing = 8;

// The group owns its vertical layout; callers add widgets through group->layout().
QGroupBox *makeGroup(const QString &title, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *column = new QVBoxLayout(group);
    column->setSpacing(controlSpacing);
    return group;
}

QIcon colourSwatch(const QColor &colour)
{
    // An invalid colour gives an empty icon, so the item shows no swatch.
    if (!colour.isValid())
        return {};
    QPixmap swatch(12, 12);
    // The colour is rebuilt from red, green and blue only, so any transparency is dropped and the
    // swatch is opaque.
    swatch.fill(QColor(colour.red(), colour.green(), colour.blue()));
    return swatch;
}

} // namespace

SettingsWindow::ChooseFolder SettingsWindow::systemFolderDialog()
{
    // The dialog returns an empty string when cancelled, and chooseFolder takes that as no change.
    return [](QWidget *parent, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("リマインダーのフォルダを選択"), start);
    };
}

SettingsWindow::SettingsWindow(SettingsModel &model, CalDavSetup &calDav, ChooseFolder folderDialog, QWidget *parent)
    : QDialog(parent),
      m_model(model),
      m_calDavSetup(calDav),
      m_chooseFolderDialog(std::move(folderDialog)),
      m_loginStart(new QCheckBox(QStringLiteral("ログインしたらzazを起動する"), this)),
      m_sound(new QCheckBox(QStringLiteral("音で知らせる"), this)),
      m_notifications(new QCheckBox(QStringLiteral("リマインダーをデスクトップ通知でも知らせる"), this)),
      m_thisComputer(new QRadioButton(QStringLiteral("この端末（zazのフォルダ）"), this)),
      m_folder(new QRadioButton(QStringLiteral("ほかのフォルダ（todoman・vdirsyncer と共有）"), this)),
      m_folderPath(new QLabel(this)),
      m_chooseFolder(new PushButton(QStringLiteral("フォルダを選択…"), this)),
      m_calDav(new QRadioButton(QStringLiteral("CalDAVサーバー"), this)),
      m_problem(new QLabel(this))
{
    setWindowTitle(QStringLiteral("設定"));

    QGroupBox *start = makeGroup(QStringLiteral("起動"), this);
    start->layout()->addWidget(m_loginStart);

    // The sound goes with a countdown's end and with each reminder.
    QGroupBox *focus = makeGroup(QStringLiteral("お知らせ"), this);
    focus->layout()->addWidget(m_sound);
    focus->layout()->addWidget(m_notifications);

    QGroupBox *reminders = makeGroup(QStringLiteral("リマインダーの保存先"), this);
    // The button group makes the three radios exclusive, though they sit apart, with the folder
    // row and the form between them.
    auto *places = new QButtonGroup(this);
    places->addButton(m_thisComputer);
    places->addButton(m_folder);
    places->addButton(m_calDav);
    reminders->layout()->addWidget(m_thisComputer);
    reminders->layout()->addWidget(m_folder);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(controlSpacing);
    // Under the radio button's text.
    folderRow->setContentsMargins(m_folder->sizeHint().height(), 0, 0, 0);
    m_folderPath->setTextFormat(Qt::PlainText);
    m_folderPath->setForegroundRole(QPalette::PlaceholderText);
    // A long path must not widen the window: it is cut and shown whole in the tooltip.
    m_folderPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Return in the window must not press this button.
    m_chooseFolder->setAutoDefault(false);
    folderRow->addWidget(m_folderPath, 1);
    folderRow->addWidget(m_chooseFolder);
    // The cast is needed because layout() returns a QLayout, which has no addLayout; makeGroup
    // always makes a QVBoxLayout.
    static_cast<QVBoxLayout *>(reminders->layout())->addLayout(folderRow);
    reminders->layout()->addWidget(m_calDav);
    // buildCalDavForm must run before the connections below and showAccount, which use m_address
    // and the other form fields.
    reminders->layout()->addWidget(buildCalDavForm());

    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    auto *closeButton = new PushButton(QStringLiteral("閉じる"), buttons);
    buttons->addButton(closeButton, QDialogButtonBox::RejectRole);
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

    // These are connected to clicked, not toggled, so the setChecked calls in showModel never
    // reach the model again.
    connect(m_loginStart, &QCheckBox::clicked, this, [this](bool on) { m_model.setStartsAtLogin(on); });
    connect(m_sound, &QCheckBox::clicked, this, [this](bool on) { m_model.setFocusEndSound(on); });
    connect(m_notifications, &QCheckBox::clicked, this, [this](bool on) { m_model.setReminderNotifications(on); });
    connect(m_thisComputer, &QRadioButton::clicked, this, [this] {
        // Clearing the flag first lets showModel show the model's place again.
        m_calDavChosen = false;
        m_model.useThisComputer();
    });
    // Another folder means nothing until one is chosen.
    connect(m_folder, &QRadioButton::clicked, this, [this] {
        m_calDavChosen = false;
        // A folder chosen earlier is used again. setRemindersFolder checks it once more, so a
        // folder that has gone gives a problem, and showModel then sets the radio back.
        if (const QString folder = m_model.remindersFolder(); !folder.isEmpty())
            m_model.setRemindersFolder(folder);
        else
            chooseFolder();
    });
    connect(m_calDav, &QRadioButton::clicked, this, &SettingsWindow::chooseCalDav);
    connect(m_chooseFolder, &QPushButton::clicked, this, &SettingsWindow::chooseFolder);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(&m_model, &SettingsModel::changed, this, &SettingsWindow::showModel);
    connect(&m_calDavSetup, &CalDavSetup::changed, this, &SettingsWindow::showModel);
    // showAccount reloads the fields from the stored account, which replaces anything typed.
    connect(&m_calDavSetup, &CalDavSetup::accountChanged, this, &SettingsWindow::showAccount);
    // The address a server moved us to waits in the field for the user's 接続.
    connect(&m_calDavSetup, &CalDavSetup::moveProposed, m_address, &QLineEdit::setText);
    // showAccount also calls showModel, so this first fill sets every widget.
    showAccount();
}

QWidget *SettingsWindow::buildCalDavForm()
{
    m_calDavForm = new QWidget(this);
    m_address = new QLineEdit(m_calDavForm);
    m_address->setPlaceholderText(QStringLiteral("https://example.com/dav/"));
    m_user = new QLineEdit(m_calDavForm);
    m_password = new QLineEdit(m_calDavForm);
    m_password->setEchoMode(QLineEdit::Password);
    // Return in a field connects, and goes no further: the window's default button would
    // close it.
    for (QLineEdit *field : {m_address, m_user, m_password}) {
        field->setClearButtonEnabled(false);
        // The window filters key presses on the three fields; see eventFilter.
        field->installEventFilter(this);
    }
    m_connect = new PushButton(QStringLiteral("接続"), m_calDavForm);
    m_removeAccount = new PushButton(QStringLiteral("アカウントを削除"), m_calDavForm);
    for (QPushButton *button : {m_connect, m_removeAccount})
        button->setAutoDefault(false);
    m_collection = new QComboBox(m_calDavForm);
    m_collection->setAccessibleName(QStringLiteral("新しいリマインダーの追加先"));
    m_calDavStatus = new QLabel(m_calDavForm);
    m_calDavStatus->setTextFormat(Qt::PlainText);
    m_calDavStatus->setWordWrap(true);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(controlSpacing);
    buttonRow->addWidget(m_connect);
    buttonRow->addWidget(m_removeAccount);
    buttonRow->addStretch();

    auto *column = new QVBoxLayout(m_calDavForm);
    // Under the radio button's text.
    column->setContentsMargins(m_calDav->sizeHint().height(), 0, 0, 0);
    column->setSpacing(controlSpacing);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(controlSpacing);
    form->addRow(QStringLiteral("アドレス"), m_address);
    form->addRow(QStringLiteral("ユーザー名"), m_user);
    form->addRow(QStringLiteral("パスワード"), m_password);
    form->addRow(buttonRow);
    form->addRow(QStringLiteral("追加先"), m_collection);
    column->addLayout(form);
    // Below the form rather than a row of it: a form row keeps the height of the line's
    // first width, and a reason that wraps onto more lines would be cut off.
    column->addWidget(m_calDavStatus);

    connect(m_connect, &QPushButton::clicked, this, &SettingsWindow::connectAccount);
    connect(m_removeAccount, &QPushButton::clicked, this, [this] { m_calDavSetup.removeAccount(); });
    connect(m_collection, &QComboBox::activated, this, [this](int index) { m_calDavSetup.chooseCollection(index); });
    return m_calDavForm;
}

// Consumes Return in a field so the dialog's default Close button does not fire; every other event
// goes on to QDialog.
bool SettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_address || watched == m_user || watched == m_password)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Covers both the main Return key and the keypad's Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            connectAccount();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsWindow::chooseCalDav()
{
    // Without an account the form waits for one; the reminders stay where they are.
    m_calDavChosen = !m_model.useCalDavAccount();
    showModel();
    if (m_calDavChosen)
        m_address->setFocus();
}

void SettingsWindow::connectAccount()
{
    // Only the user name is trimmed; the address and password go as typed, and CalDavSetup checks
    // the address.
    m_calDavSetup.connectAccount(m_address->text(), m_user->text().trimmed(), m_password->text());
}

void SettingsWindow::showAccount()
{
    // The fields show what is stored, and the password is never shown back.
    m_address->setText(m_calDavSetup.address());
    m_user->setText(m_calDavSetup.userName());
    m_password->clear();
    if (m_calDavSetup.hasAccount())
        m_calDavChosen = false;
    showModel();
}

void SettingsWindow::showCalDav()
{
    const bool hasAccount = m_calDavSetup.hasAccount();
    // The placeholder tells the user that an empty field means the keychain's password.
    m_password->setPlaceholderText(hasAccount ? QStringLiteral("保存済み（変えるときだけ入力）") : QString());
    // Disabled while a connection is under way.
    m_connect->setEnabled(!m_calDavSetup.busy());
    m_removeAccount->setVisible(hasAccount);

    // The list is rebuilt on every redraw. The entry whose address matches the stored choice
    // becomes current; if none matches, the first entry added stays current.
    m_collection->clear();
    const QList<CalDavCollection> &collections = m_calDavSetup.collections();
    for (const CalDavCollection &collection : collections) {
        m_collection->addItem(colourSwatch(collection.color), collection.displayName);
        if (collection.url == m_calDavSetup.chosenCollection())
            m_collection->setCurrentIndex(m_collection->count() - 1);
    }
    // Before a connection in this window only the stored choice is known.
    if (collections.isEmpty() && hasAccount)
        m_collection->addItem(m_calDavSetup.chosenCollectionName());
    // Choosing only makes sense with two or more found, so the stored-name entry stays disabled
    // too.
    m_collection->setEnabled(collections.size() > 1);

    QString status = m_calDavSetup.status();
    if (status.isEmpty())
        status = hasAccount ? QStringLiteral("「接続」を押すと、追加先をほかのカレンダーに変えられます")
                            : QStringLiteral("アドレス、ユーザー名、パスワードを入力して「接続」を押してください");
    m_calDavStatus->setText(status);
    // Problems show in normal text; other statuses show greyed.
    m_calDavStatus->setForegroundRole(
        m_calDavSetup.statusIsProblem() ? QPalette::WindowText : QPalette::PlaceholderText);
}

void SettingsWindow::chooseFolder()
{
    const QString current = m_model.remindersFolder();
    // Starts in the current folder, or at home when none is set; the start is empty when there is
    // no home folder.
    const QString start = current.isEmpty() ? homeFolder().value_or(QString()) : current;
    // Without a dialog function the result is empty, just as on cancel.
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
    m_notifications->setChecked(m_model.reminderNotifications());
    const QString folder = m_model.remindersFolder();
    // The flag overrides the model's place, so CalDAV stays selected while no account is stored.
    switch (m_calDavChosen ? SettingsModel::Place::CalDav : m_model.remindersPlace()) {
    case SettingsModel::Place::ThisComputer:
        m_thisComputer->setChecked(true);
        break;
    case SettingsModel::Place::Folder:
        m_folder->setChecked(true);
        break;
    case SettingsModel::Place::CalDav:
        m_calDav->setChecked(true);
        break;
    }
    // The form shows only while the CalDAV radio is checked.
    m_calDavForm->setVisible(m_calDav->isChecked());
    showCalDav();
    m_folderPath->setText(folder.isEmpty() ? QStringLiteral("未選択") : QDir::toNativeSeparators(folder));
    // The label is cut when the path is long, so the tooltip shows the whole path.
    m_folderPath->setToolTip(m_folderPath->text());
    m_problem->setText(m_model.problem());
    // The problem line takes no room when there is no problem.
    m_problem->setVisible(!m_model.problem().isEmpty());
}

} // namespace zaz
