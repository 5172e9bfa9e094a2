// The status line's label. However long its text, it never widens the
// window: a text wider than the label is drawn cut at its end with an
// ellipsis, measured anew whenever the label's width changes. text() stays
// the whole status.
#pragma once

#include <QLabel>

class TStatusLabel final : public QLabel {
    Q_OBJECT
public:
    explicit TStatusLabel(QWidget* parent);

    // The text as drawn at the label's width now.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
