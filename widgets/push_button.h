#pragma once

#include <QPushButton>

namespace zaz {

// A push button as wide as its text or icon plus the one padding every button of the
// program shares; the style alone would stretch short texts ("完了", "共有") to a minimum
// width and leave long ones tight.
class PushButton : public QPushButton {
    Q_OBJECT

public:
    // On each side of the content.
    static constexpr int horizontalPadding = 14;

    explicit PushButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace zaz
