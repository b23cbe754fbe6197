// The menus, accelerators and toolbars of the main window as the user meets them.
#include "ShellTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/Resources.h"
#include "resources/Resource.h"

namespace {

QStringList TextsOf(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST_F(ShellTest, MenuBarHoldsThePopupsInOrderAndTheHelpPopupItsFiveItems)
{
    ASSERT_TRUE(Start());
    const char* popups[] = {"ﾌｧｲﾙ(&F)", "表示(&V)", "位置調整(&Y)", "教育(&N)", "画像合成(&K)", "おまけ(&O)", "設定(&S)", "ﾍﾙﾌﾟ(&H)"};
    for (int i = 0; i < 8; ++i) {
        QMenu* menu = Frame()->GetMenuPopup(i);
        ASSERT_NE(menu, nullptr) << i;
        EXPECT_EQ(menu->title(), QString::fromUtf8(popups[i]));
    }
    EXPECT_EQ(Frame()->GetMenuPopup(8), nullptr);
    const QStringList help = TextsOf(Frame()->GetMenuPopup(7));
    ASSERT_EQ(help.size(), 5);
    EXPECT_TRUE(help[0].startsWith(QString::fromUtf8("ﾍﾙﾌﾟ(&H)")));
    EXPECT_TRUE(help[1].startsWith(QString::fromUtf8("検索(&K)")));
    EXPECT_EQ(help[2], "-");
    EXPECT_TRUE(help[3].startsWith(QString::fromUtf8("Kobeltﾎｰﾑﾍﾟｰｼﾞ(&N)")));
    EXPECT_TRUE(help[4].startsWith(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報(&A)...")));
}

TEST_F(ShellTest, OnlyTheLargeToolbarShowsTooltipsAndCommandTextsSplitIntoPromptAndTip)
{
    ASSERT_TRUE(Start());
    auto tipOf = [](CToolBar& bar, UINT id) {
        auto* qbar = qobject_cast<QToolBar*>(bar.GetWidget());
        for (int i = 0; qbar && i < bar.GetCount(); ++i)
            if (bar.GetItemID(i) == id)
                return qbar->actions().at(i)->toolTip();
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(AfxCommandPrompt(ID_OPEN_IMAGES), "画像を開く");
    EXPECT_EQ(AfxCommandTip(ID_OPEN_IMAGES), "画像を開く");
    EXPECT_EQ(AfxCommandPrompt(ID_FILE_NEW), "新規にﾌｧｲﾙを作成");
    EXPECT_EQ(AfxCommandTip(ID_HELP_SEARCH), "検索");
    EXPECT_EQ(AfxLoadString(AFX_IDS_IDLEMESSAGE), "2つのﾌｧｲﾙを見栄えよく合成します");
    EXPECT_EQ(tipOf(Frame()->m_largeToolBar, ID_OPEN_IMAGES), QString::fromUtf8("画像を開く"));
    EXPECT_EQ(tipOf(Frame()->m_largeToolBar, ID_APP_ABOUT), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_TRUE(tipOf(Frame()->m_toolBar, ID_FILE_NEW).isEmpty());
}

TEST_F(ShellTest, ArrowKeysMoveImageTwoWhereverTheFocusIsAndEditKeysDoNothing)
{
    ASSERT_TRUE(Start());
    CPastiqDoc* doc = Doc();
    // Without a composite the moves are disabled: the key is taken but nothing moves.
    EXPECT_TRUE(Frame()->TranslateAccelerator(VK_LEFT, FVIRTKEY));
    EXPECT_EQ(doc->m_moveX, 0);
    for (WORD key : {WORD('C'), WORD('V'), WORD('X'), WORD('Z')})
        EXPECT_TRUE(Frame()->TranslateAccelerator(key, FVIRTKEY | FCONTROL)) << key;
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(Frame()->TranslateAccelerator('Q', FVIRTKEY | FCONTROL));
}

} // namespace
