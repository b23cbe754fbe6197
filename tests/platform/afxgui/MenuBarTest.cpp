// The frame's menu bar under the mouse alone, while it does not hold the keys.
#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <memory>

#include "platform/afxgui/AfxMenuBar.h"

namespace {

// A shown window at `place` whose menu bar has three titles.
std::unique_ptr<QMainWindow> WindowWithBar(QMenuBar* (*makeBar)(QMainWindow*), QPoint place)
{
    auto window = std::make_unique<QMainWindow>();
    QMenuBar* bar = makeBar(window.get());
    window->setMenuBar(bar);
    for (const char* title : {"File", "View", "Help"})
        bar->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    window->setGeometry(QRect(place, QSize(400, 200)));
    window->show();
    return window;
}

// The bar as it is drawn with the mouse moved, on its window, over title `index`.
QImage HoveredBar(QMainWindow& window, int index)
{
    QMenuBar* bar = window.menuBar();
    QAction* title = bar->actions().at(index);
    QTest::mouseMove(window.windowHandle(), bar->mapTo(&window, bar->actionGeometry(title).center()));
    EXPECT_EQ(bar->activeAction(), title) << "the mouse did not reach title " << index;
    return bar->grab().toImage();
}

// A title under the mouse is drawn as the style draws any menu bar's title under the mouse; only
// while the bar holds the keys, or while its menu is open, is it drawn pressed.
TEST(MenuBarTest, ATitleUnderTheMouseIsDrawnAsAnyMenuBarDrawsItNotPressed)
{
    // Side by side, as a mouse moved to the same point of the screen again is no move.
    const auto ours = WindowWithBar([](QMainWindow* w) -> QMenuBar* { return new AfxMenuBar(w); }, {0, 0});
    const auto plain = WindowWithBar([](QMainWindow* w) { return new QMenuBar(w); }, {500, 0});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ours.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plain.get()));
    ASSERT_EQ(ours->menuBar()->size(), plain->menuBar()->size());
    for (int index = 0; index < 3; ++index) {
        const QImage hovered = HoveredBar(*ours, index);
        EXPECT_FALSE(ours->menuBar()->hasFocus());
        EXPECT_TRUE(hovered == HoveredBar(*plain, index)) << "title " << index << " is drawn otherwise";
    }
}

} // namespace
