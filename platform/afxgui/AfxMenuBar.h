#pragma once
// The frame's menu bar. While it holds the keyboard (after a menu was closed with Escape, or
// while the user walks its titles with the arrow keys) its current title is drawn highlighted, as
// while that title's menu is open, so that the user sees which menu Down or Enter opens and that
// the arrow keys act on the bar. Escape, a mouse press anywhere else on the window, or the focus
// going to another control, gives the keys and the highlight up.
#include <QMenuBar>

class AfxMenuBar : public QMenuBar {
public:
    explicit AfxMenuBar(QWidget* parent);
    ~AfxMenuBar() override;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
