#pragma once

#include <QWidget>

namespace zaz {

// The frame around the dashboard's tab area: a rounded box (corner radius 12) with a
// one-pixel separator-coloured border on the control background colour, holding one
// content widget 12 points in from the sides and 10 from the top and bottom.
class TabFrame : public QWidget {
    Q_OBJECT
public:
    explicit TabFrame(QWidget *content, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zaz
