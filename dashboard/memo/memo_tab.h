#pragma once

#include "base/time_source.h"
#include "dashboard/memo/memo_share_menu.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace zaz {

class MemoPanel;
class MemoSaver;
class Model;

// The memo tab's wiring. Its saver outlives the window and keeps the memo in the model;
// each window built gets a new panel, its editor filled with the stored memo, and a share
// menu under the panel's button.
class MemoTab : public QObject {
    Q_OBJECT
public:
    // `beep` answers a share of an empty memo.
    MemoTab(Model &model, TimeSource &time, MemoShareMenu::Actions share, std::function<void()> beep);
    ~MemoTab() override;

    // The panel of a new window, in `parent`.
    MemoPanel *build(QWidget *parent);
    // The window closes: the memo is saved now.
    void save();
    // The window is let go: a pending save is made now, and the panel goes with the window.
    void release();

    // The panel and its menu; none while the window is let go.
    MemoPanel *panel() const { return m_panel; }
    MemoShareMenu *shareMenu() const { return m_shareMenu; }
    // The panel's controls in the order Tab moves through them.
    QList<QWidget *> tabChain() const;
    // Gives the keyboard to the editor.
    void focusEntry();

private:
    void share();
    // The stored memo in the editor, once the personal data is loaded.
    void showStoredMemo();

    Model &m_model;
    MemoShareMenu::Actions m_share;
    std::function<void()> m_beep;
    std::unique_ptr<MemoSaver> m_saver;
    MemoPanel *m_panel = nullptr;
    MemoShareMenu *m_shareMenu = nullptr;
    bool m_waitsForModel = false;
};

} // namespace zaz
