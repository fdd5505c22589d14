#include "dashboard/todo/todo_tab.h"

#include "base/accent.h"
#include "dashboard/todo/due_chooser.h"
#include "dashboard/todo/due_words.h"
#include "dashboard/todo/todo_list.h"
#include "widgets/push_button.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace zaz {

namespace {

constexpr int rowHeight = 36;
constexpr int rowInset = 8;
constexpr int rowSpacing = 8;
constexpr int minimumListHeight = 105;
// More than any row can show; cutting there keeps eliding cheap for huge titles.
constexpr int longestShownTitle = 512;

// What a row shows besides its text.
constexpr int identifierRole = Qt::UserRole;
constexpr int dueRole = Qt::UserRole + 1;
constexpr int overdueRole = Qt::UserRole + 2;
// titleRole keeps the title cut at longestShownTitle but without the control-character
// replacement, for the tooltip.
constexpr int titleRole = Qt::UserRole + 3;

// A row: its text on one line, cut at the tail, and its due at the right, inset from both
// edges; the whole title shows as a tooltip only where the row cuts it.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the title goes, beside the due.
    static QRect titleArea(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        // Inset on both sides, then the due's width plus spacing is kept on the right: in a row
        // 300 wide with a due 60 wide, the title gets 300 - 16 - 68 = 216.
        const QRect area = option.rect.adjusted(rowInset, 0, -rowInset, 0);
        const QString due = index.data(dueRole).toString();
        if (due.isEmpty())
            return area;
        return area.adjusted(0, 0, -(option.fontMetrics.horizontalAdvance(due) + rowSpacing), 0);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        // Other help events, such as What's This, go to the base delegate.
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data().toString();
        // The whole row text, with its 「○」 prefix, is measured against the title area; when it
        // fits, any tooltip is hidden and true stops the default one from showing the same text.
        if (option.fontMetrics.horizontalAdvance(text) <= titleArea(option, index).width()) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(event->globalPos(), index.data(titleRole).toString(), view);
        return true;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Every row is 36 high, which matches setUniformItemSizes on the list.
        return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The style draws the background and selection with the text removed, so its own text
        // cannot overlap the elided title drawn below.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        // Without a widget there is no style to draw with, and only the texts are painted.
        QStyle *style = option.widget ? option.widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

        const QRect area = titleArea(option, index);
        const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, area.width());
        const bool selected = option.state & QStyle::State_Selected;
        const QColor textColour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setPen(textColour);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
        if (const QString due = index.data(dueRole).toString(); !due.isEmpty()) {
            const bool overdue = index.data(overdueRole).toBool();
            // The warning colour is used only on unselected rows; a selected overdue due takes the
            // highlighted text colour, like the title.
            painter->setPen(overdue && !selected ? accentWarning : textColour);
            // The due is drawn right-aligned within the whole inset row; titleArea has already
            // kept that room clear of the title.
            painter->drawText(option.rect.adjusted(rowInset, 0, -rowInset, 0), Qt::AlignRight | Qt::AlignVCenter, due);
        }
        painter->restore();
    }
};

QPushButton *makePlainButton(const QString &title, QWidget *parent)
{
    auto *button = new PushButton(title, parent);
    // Not an auto-default, so in a dialog none of these buttons becomes the one that Return
    // pressed elsewhere would trigger.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TodoTab::TodoTab(TodoList &list, QWidget *parent)
    : QWidget(parent),
      m_list(list),
      m_todoField(new QLineEdit(this)),
      m_reminderAdd(new QToolButton(this)),
      m_dueChooser(new DueChooser([&list] { return list.now(); }, this)),
      m_todoTable(new QListWidget(this)),
      m_reminderDone(makePlainButton(QStringLiteral("完了"), this)),
      m_openButton(makePlainButton(QStringLiteral("リマインダーを開く"), this)),
      m_reminderConnect(makePlainButton(QStringLiteral("リマインダーと連携"), this)),
      m_reminderStatus(new QLabel(this)),
      m_emptyNote(new QLabel(QStringLiteral("やることはありません\n上の欄に書いて Return で追加できます"), this)),
      m_undoBar(new QWidget(this)),
      m_undoText(new QLabel(m_undoBar)),
      m_undoButton(makePlainButton(QStringLiteral("元に戻す"), m_undoBar))
{
    m_todoField->setPlaceholderText(QStringLiteral("新しいリマインダー"));
    m_todoField->setClearButtonEnabled(false);
    m_todoField->setAccessibleName(QStringLiteral("新しいリマインダー"));

    // Without a theme icon the button shows a full-width plus as text.
    const QIcon plus = QIcon::fromTheme(QStringLiteral("list-add"));
    if (plus.isNull())
        m_reminderAdd->setText(QStringLiteral("＋"));
    else
        m_reminderAdd->setIcon(plus);
    m_reminderAdd->setAccessibleName(QStringLiteral("追加"));
    m_reminderAdd->setToolTip(QStringLiteral("追加"));

    auto *inputRow = new QHBoxLayout;
    inputRow->setSpacing(rowSpacing);
    inputRow->addWidget(m_todoField, 1);
    inputRow->addWidget(m_dueChooser);
    inputRow->addWidget(m_reminderAdd);

    QFont rowFont = m_todoTable->font();
    rowFont.setPixelSize(14);
    m_todoTable->setFont(rowFont);
    m_todoTable->setItemDelegate(new RowDelegate(m_todoTable));
    m_todoTable->setUniformItemSizes(true);
    m_todoTable->setFrameShape(QFrame::NoFrame);
    m_todoTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_todoTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_todoTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_todoTable->setMinimumHeight(minimumListHeight);
    // The viewport paints no background, so what is behind the list shows through it.
    m_todoTable->viewport()->setAutoFillBackground(false);
    m_todoTable->setAccessibleName(QStringLiteral("リマインダー"));

    // Said in the list's own place when there is nothing in it, rather than an empty box.
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setForegroundRole(QPalette::PlaceholderText);
    m_emptyNote->setTextFormat(Qt::PlainText);
    // Clicks pass through the note to the list beneath it.
    m_emptyNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A layout on the viewport centres the note inside the list's own area.
    auto *emptyLayout = new QVBoxLayout(m_todoTable->viewport());
    emptyLayout->addWidget(m_emptyNote);

    // Under the list while the last completion can be taken back.
    m_undoText->setTextFormat(Qt::PlainText);
    // Ignored width keeps a long title in the undo text from widening the window.
    m_undoText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_undoButton->setToolTip(QStringLiteral("元に戻す (Ctrl+Z)"));
    auto *undoRow = new QHBoxLayout(m_undoBar);
    undoRow->setContentsMargins(rowInset, 0, 0, 0);
    undoRow->setSpacing(rowSpacing);
    undoRow->addWidget(m_undoText, 1);
    undoRow->addWidget(m_undoButton);
    m_undoBar->setVisible(false);
    auto *undoKey = new QShortcut(QKeySequence::Undo, this);
    // Ctrl+Z acts only while the focus is inside the tab; with nothing to take back, undo only
    // beeps.
    undoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undoKey, &QShortcut::activated, this, [this] { m_list.undo(); });

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(rowSpacing);
    buttonRow->addWidget(m_reminderDone);
    buttonRow->addWidget(m_openButton);
    buttonRow->addStretch();

    QFont statusFont = m_reminderStatus->font();
    statusFont.setPixelSize(11);
    m_reminderStatus->setFont(statusFont);
    m_reminderStatus->setForegroundRole(QPalette::PlaceholderText);
    // A long status (a server's reason, a folder's path) must not widen the window: it
    // wraps onto more lines instead, and is shown whole in the tooltip as well.
    m_reminderStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_reminderStatus->setTextFormat(Qt::PlainText);
    m_reminderStatus->setWordWrap(true);

    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(rowSpacing);
    statusRow->addWidget(m_reminderStatus, 1, Qt::AlignVCenter);
    statusRow->addWidget(m_reminderConnect, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);
    column->addLayout(statusRow);
    column->addLayout(inputRow);
    column->addWidget(m_todoTable, 1);
    column->addWidget(m_undoBar);
    column->addLayout(buttonRow);

    connect(m_todoField, &QLineEdit::returnPressed, this, &TodoTab::addTyped);
    connect(m_reminderAdd, &QToolButton::clicked, this, &TodoTab::addTyped);
    connect(m_reminderDone, &QPushButton::clicked, this, &TodoTab::completeSelected);
    connect(m_todoTable, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem *item) { m_list.complete(m_todoTable->row(item)); });
    connect(m_openButton, &QPushButton::clicked, this, [this] { m_list.openReminders(); });
    connect(m_undoButton, &QPushButton::clicked, this, [this] { m_list.undo(); });
    connect(m_reminderConnect, &QPushButton::clicked, this, [this] { m_list.connectReminders(); });
    connect(&m_list, &TodoList::changed, this, &TodoTab::showState);
    connect(&m_list, &TodoList::added, this, &TodoTab::added);

    // The widgets first show the current state; the refresh then reads access afresh and redraws
    // through `changed`.
    showState();
    m_list.refreshAuthorization();
}

QString TodoTab::rowText(const QString &title)
{
    // The title is cut before it is scanned; control characters and line or paragraph separators
    // become spaces, so 「買い物」, a line break and 「メモ」 show as 「○  買い物 メモ」.
    QString line = title.left(longestShownTitle);
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return QStringLiteral("○  ") + line;
}

void TodoTab::showState()
{
    const bool granted = m_list.state() == TodoList::State::Granted;
    m_reminderConnect->setVisible(!granted);
    m_reminderConnect->setText(m_list.connectTitle());
    m_todoField->setEnabled(granted);
    m_reminderAdd->setEnabled(granted);
    m_dueChooser->setEnabled(granted);
    m_reminderDone->setEnabled(granted);
    m_reminderStatus->setText(m_list.status());
    m_reminderStatus->setToolTip(m_list.status());

    // Keep the selection on the same reminder where it is still listed.
    const int selectedRow = m_todoTable->currentRow();
    // The selected reminder's identifier is taken before clear() drops the items and the
    // selection, then matched again in the loop; if that reminder is gone, no row is selected.
    const QString selected = m_todoTable->currentItem() && selectedRow >= 0
        ? m_todoTable->currentItem()->data(identifierRole).toString()
        : QString();
    m_todoTable->clear();
    const QDateTime now = m_list.now();
    for (const Reminder &reminder : m_list.reminders()) {
        auto *item = new QListWidgetItem(rowText(reminder.title), m_todoTable);
        item->setData(identifierRole, reminder.identifier);
        item->setData(titleRole, reminder.title.left(longestShownTitle));
        item->setData(dueRole, due_words::describe(reminder, now));
        item->setData(overdueRole, due_words::isOverdue(reminder, now));
        if (!selected.isEmpty() && reminder.identifier == selected)
            m_todoTable->setCurrentItem(item);
    }
    // The note shows only with access; without it the status line and the connect button tell what
    // is wrong.
    m_emptyNote->setVisible(granted && m_list.reminders().isEmpty());
    m_undoText->setText(m_list.undoText());
    m_undoBar->setVisible(m_list.canUndo());
}

QString TodoTab::dueText(int row) const
{
    // item() gives null for a row out of range, which reads as no due and not overdue.
    const QListWidgetItem *item = m_todoTable->item(row);
    return item ? item->data(dueRole).toString() : QString();
}

bool TodoTab::showsOverdue(int row) const
{
    const QListWidgetItem *item = m_todoTable->item(row);
    return item && item->data(overdueRole).toBool();
}

void TodoTab::addTyped()
{
    // Sent as typed; the list trims it and beeps on a blank title.
    m_list.add(m_todoField->text(), m_dueChooser->choice());
}

void TodoTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Chosen, or the dashboard opened on it: access or the items may have changed meanwhile.
    m_list.setShown(true);
}

void TodoTab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_list.setShown(false);
}

QList<QWidget *> TodoTab::tabChain() const
{
    // The connect button comes first, ahead of the entry, even though it is hidden while access is
    // granted.
    return {m_reminderConnect, m_todoField, m_dueChooser, m_reminderAdd, m_todoTable, m_undoButton, m_reminderDone,
        m_openButton};
}

void TodoTab::focusEntry()
{
    // Without access the entry is disabled, so the focus goes to the connect button instead.
    if (m_todoField->isEnabled())
        m_todoField->setFocus();
    else
        m_reminderConnect->setFocus();
}

void TodoTab::presentedAgain()
{
    // Reads the access and reminders again even when the widget was not hidden in between.
    m_list.setShown(true);
}

void TodoTab::added(const QString &title)
{
    // Something typed while the reminder was being saved stays.
    if (m_todoField->text().trimmed() == title) {
        m_todoField->clear();
        // The due choice is cleared together with the text, so the next reminder has no due unless
        // one is chosen again.
        m_dueChooser->setChoice(std::nullopt);
    }
}

void TodoTab::completeSelected()
{
    const QList<QListWidgetItem *> selection = m_todoTable->selectedItems();
    // -1 for no selection, on which complete beeps.
    m_list.complete(selection.isEmpty() ? -1 : m_todoTable->row(selection.first()));
}

} // namespace zaz
