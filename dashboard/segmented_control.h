#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

namespace zaz {

// A row of joined segments of which exactly one is selected, like the tab selector above
// the dashboard's tabs. Each segment is a checkable button: Tab reaches it, Space and
// Return choose it, the arrow keys move between segments, and assistive technology sees
// a button with its label and checked state.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &labels, QWidget *parent = nullptr);

    int selectedIndex() const;
    // Selects a segment without emitting `selected`; an index out of range is ignored.
    void setSelectedIndex(int index);
    QAbstractButton *segment(int index) const;
    int count() const;

signals:
    // The user chose a segment.
    void selected(int index);

private:
    QButtonGroup *m_group;
};

// One segment: rounded on the control's outer sides, filled with the accent colour while
// selected.
class Segment : public QAbstractButton {
    Q_OBJECT
public:
    enum class Position { only, first, middle, last };

    Segment(const QString &label, Position position, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    Position m_position;
};

} // namespace zaz
