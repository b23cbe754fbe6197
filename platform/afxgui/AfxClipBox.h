#pragma once
// A box that shows one widget at the widget's own preferred width, or wider when the box is
// wider, and cuts off whatever lies beyond its right edge. The box itself asks for no minimum
// width, so a bar built in one (a rebar's bands, the status bar's panes) never keeps its frame
// from being made narrower: the bar is clipped instead, as bars are on the platform the program
// was made for.
#include <QWidget>

class AfxClipBox : public QWidget {
public:
    // Takes `content` as its child.
    AfxClipBox(QWidget* content, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QWidget* m_content;
};
