#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace zaz {

class SegmentedControl;

// The focus tab's controls: the time left in large digits, the "25分" / "50分" preset,
// and the start/pause/resume button beside "リセット".
class FocusPanel : public QWidget {
    Q_OBJECT
public:
    explicit FocusPanel(QWidget *parent = nullptr);

    // Minutes and seconds in the label colour.
    void showRemaining(qint64 seconds);
    // "完了" in the accent colour.
    void showFinished();

    QLabel *display() const { return m_display; }
    SegmentedControl *preset() const { return m_preset; }
    QPushButton *toggleButton() const { return m_toggle; }
    QPushButton *resetButton() const { return m_reset; }

private:
    void showText(const QString &text, const QColor &colour);

    QLabel *m_display;
    SegmentedControl *m_preset;
    QPushButton *m_toggle;
    QPushButton *m_reset;
};

} // namespace zaz
