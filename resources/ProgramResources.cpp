/*
 * Fills the framework's resource registries: strings, the main menu, accelerators, tool bars,
 * pictures and dialog templates are each registered under resource IDs by one helper, alongside
 * the application's version names, and RegisterProgramResources runs them all. Several kinds share
 * IDR_MAINFRAME, so that one ID finds the frame's string, menu, accelerators, tool bar, bitmap and
 * icon.
 */
#include "resources/ProgramResources.h"

#include <QCoreApplication>

#include "platform/afx/MessageBox.h"
#include "platform/afxgui/CControlBar.h"
#include "platform/afxgui/CFrameWnd.h"
#include "platform/afxgui/DialogTemplates.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/Resources.h"
#include "resources/Resource.h"
#include "resources/ResourcePictures.h"

// The tables below are laid out by hand, nested as the menus, bars and dialogs they describe.
// clang-format off
namespace {

void RegisterStrings()
{
    // Five fields separated by newlines, ending in a file filter and its extension .psq; the title
    // registered under AFX_IDS_APP_TITLE matches the first field.
    AfxRegisterString(IDR_MAINFRAME, "Ostrel合成\n新規ﾌｧｲﾙ\nOstrel合成\nOstrel合成ﾌｧｲﾙ(*.psq)\n.psq");
    AfxRegisterString(AFX_IDS_APP_TITLE, "Ostrel合成");
    AfxRegisterString(AFX_IDS_IDLEMESSAGE, "2つのﾌｧｲﾙを見栄えよく合成します");

    // Pairs an ID with its text so the table below is registered in one loop.
    struct Text {
        UINT id;
        const char* text;
    };
    // Each command text holds two parts split at the newline, the second often repeating the
    // first; the system-menu entries carry only one part.
    static const Text commands[] = {
        {ID_TEST_FILL, "ﾃｽﾄ合成の実行\nﾃｽﾄ合成の実行"},
        {ID_MOVE_UP, "上\n上"},
        {ID_MOVE_DOWN, "下\n下"},
        {ID_MOVE_LEFT, "左\n左"},
        {ID_MOVE_RIGHT, "右\n右"},
        {ID_TRIM_IMAGE1, "画像1をﾄﾘﾑ\n画像1をﾄﾘﾑ"},
        {ID_TRIM_IMAGE2, "画像2をﾄﾘﾑ\n画像2をﾄﾘﾑ"},
        {ID_DETAILED_FILL, "詳細合成の実行\n詳細合成の実行"},
        {ID_CLEAR_RESULT, "合成状態のｸﾘｱ\n合成状態のｸﾘｱ"},
        {ID_HELP_SEARCH, "ｷｰﾜｰﾄﾞで検索\n検索"},
        {ID_HOME_PAGE, "Kobeltﾎｰﾑﾍﾟｰｼﾞ\nKobeltﾎｰﾑﾍﾟｰｼﾞ"},
        {ID_ADD_BORDER, "ｸﾘｯｸして境界を追加\nｸﾘｯｸして境界を追加"},
        {ID_DELETE_BORDER, "境界を削除\n境界を削除"},
        {ID_SHOW_TEACHING, "教育の表示\n教育の表示"},
        {ID_OPEN_IMAGES, "画像を開く\n画像を開く"},
        {ID_SAVE_LEFT_HISTOGRAM, "左ﾋｽﾄｸﾞﾗﾑをCSV形式でﾌｧｲﾙに保存\n左ﾋｽﾄｸﾞﾗﾑをCSV形式でﾌｧｲﾙに保存"},
        {ID_SYSTEM_SETTINGS, "ｼｽﾃﾑ設定\nｼｽﾃﾑ設定"},
        {ID_SIZE_ADJUST_TOP, "画像ｻｲｽﾞ調整の設定[上]\n画像ｻｲｽﾞ調整の設定[上]"},
        {ID_SIZE_ADJUST_BOTTOM, "画像ｻｲｽﾞ調整の設定[下]\n画像ｻｲｽﾞ調整の設定[下]"},
        {ID_APPLY_SIZE_ADJUST, "ｻｲｽﾞの更新\nｻｲｽﾞの更新"},
        {ID_MODIFY_BORDER, "境界の修正\n境界の修正"},
        {ID_SAVE_COMPOSITE, "合成画像を様々な形式で保存\n合成画像を様々な形式で保存"},
        {ID_SAVE_RIGHT_HISTOGRAM, "右ﾋｽﾄｸﾞﾗﾑをCSV形式でﾌｧｲﾙに保存\n右ﾋｽﾄｸﾞﾗﾑをCSV形式でﾌｧｲﾙに保存"},
        {ID_FILE_NEW, "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ"},
        {ID_FILE_OPEN, "作業状態のﾌｧｲﾙを開く\n作業状態のﾌｧｲﾙを開く"},
        {ID_FILE_SAVE, "作業中のﾌｧｲﾙを上書きして保存\n作業状態を上書き保存"},
        {ID_FILE_SAVE_AS, "作業中のﾌｧｲﾙを新しい名前で保存\n名前を付けて作業状態を保存"},
        {ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
        {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
        {ID_HELP, "ﾍﾙﾌﾟの表示\nﾍﾙﾌﾟ"},
        {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
        {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"},
        // The system menu's commands.
        {61184, "ｳｨﾝﾄﾞｳのｻｲｽﾞを変更"},
        {61185, "ｳｨﾝﾄﾞｳの位置を変更"},
        {61186, "ｳｨﾝﾄﾞｳを最小化する"},
        {61187, "ｳｨﾝﾄﾞｳを最大化する"},
        {61188, "次のｳｨﾝﾄﾞｳに切り替える"},
        {61189, "前のｳｨﾝﾄﾞｳに切り替える"},
        {61190, "作業中のｳｨﾝﾄﾞｳを閉じ、変更したﾌｧｲﾙの保存を指示"},
        {61202, "ｳｨﾝﾄﾞｳを通常のｻｲｽﾞに戻す"},
        {61203, "ｱﾌﾟﾘｹｰｼｮﾝの切り替え"},
    };
    for (const Text& t : commands)
        AfxRegisterString(t.id, t.text);
    // Covers every ID from ID_FILE_MRU_FILE1 through ID_FILE_MRU_FILE4 inclusive, so any ID in
    // that range gets this prompt.
    for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id)
        AfxRegisterString(id, "指定のﾌｧｲﾙを開く");
}

void RegisterMenu()
{
    using M = AfxMenuItem;
    // Nested as shown: Sub opens a submenu, Cmd adds a command by ID with its label, Sep a
    // separator. In a label & marks the access letter and text after a tab is the shortcut shown;
    // the keys themselves are bound in RegisterAccelerators, which lists Ctrl+N, Ctrl+O, Ctrl+S
    // and the arrows to match.
    AfxRegisterMenu(IDR_MAINFRAME, {
        M::Sub("ﾌｧｲﾙ(&F)", {
            M::Cmd(ID_OPEN_IMAGES, "画像を新規で2枚開く(&E)"),
            M::Cmd(ID_FILE_NEW, "作業状態を破棄して新規作成(&N)\tCtrl+N"),
            M::Cmd(ID_FILE_OPEN, "作業状態のﾌｧｲﾙを開く(&O)...\tCtrl+O"),
            M::Cmd(ID_FILE_SAVE, "作業状態を上書き保存(&S)\tCtrl+S"),
            M::Cmd(ID_FILE_SAVE_AS, "名前を付けて作業状態を保存(&A)..."),
            M::Sep(),
            M::Cmd(ID_SAVE_COMPOSITE, "合成画像を様々な形式で保存(&H)"),
            M::Sep(),
            M::Cmd(ID_FILE_MRU_FILE1, "最近使ったﾌｧｲﾙ"),
            M::Sep(),
            M::Cmd(ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"),
        }),
        M::Sub("表示(&V)", {
            M::Cmd(ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"),
            M::Cmd(ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"),
            M::Cmd(ID_SHOW_TEACHING, "教育の表示(&K)"),
        }),
        M::Sub("位置調整(&Y)", {
            M::Cmd(ID_TRIM_IMAGE1, "画像1をﾄﾘﾑ(&T)"),
            M::Cmd(ID_TRIM_IMAGE2, "画像2をﾄﾘﾑ(&R)"),
            M::Sep(),
            M::Cmd(ID_SIZE_ADJUST_TOP, "画像ｻｲｽﾞ調整の設定[上](&U)"),
            M::Cmd(ID_SIZE_ADJUST_BOTTOM, "画像ｻｲｽﾞ調整の設定[下](&D)"),
            M::Cmd(ID_APPLY_SIZE_ADJUST, "ｻｲｽﾞの更新(&H)"),
            M::Sep(),
            M::Sub("画像2を移動(&M)", {
                M::Cmd(ID_MOVE_UP, "上(&U)\t↑"),
                M::Cmd(ID_MOVE_DOWN, "下(&D)\t↓"),
                M::Cmd(ID_MOVE_LEFT, "左(&L)\t←"),
                M::Cmd(ID_MOVE_RIGHT, "右(&R)\t→"),
            }),
        }),
        M::Sub("教育(&N)", {
            M::Cmd(ID_ADD_BORDER, "ｸﾘｯｸして境界を追加(&C)"),
            M::Cmd(ID_MODIFY_BORDER, "境界の修正(&E)"),
            M::Cmd(ID_DELETE_BORDER, "境界を削除(&L)"),
        }),
        M::Sub("画像合成(&K)", {
            M::Cmd(ID_TEST_FILL, "ﾃｽﾄ合成の実行(&R)"),
            M::Cmd(ID_DETAILED_FILL, "詳細合成の実行(&C)"),
            M::Sep(),
            M::Cmd(ID_CLEAR_RESULT, "合成状態のｸﾘｱ(&K)"),
        }),
        M::Sub("おまけ(&O)", {
            M::Cmd(ID_SAVE_LEFT_HISTOGRAM, "左ﾋｽﾄｸﾞﾗﾑをCSV形式でﾌｧｲﾙに保存(&H)"),
            M::Cmd(ID_SAVE_RIGHT_HISTOGRAM, "右ﾋｽﾄｸﾞﾗﾑをCSV形式でﾌｧｲﾙに保存(&L)"),
        }),
        M::Sub("設定(&S)", {
            M::Cmd(ID_SYSTEM_SETTINGS, "ｼｽﾃﾑ設定(&P)"),
        }),
        M::Sub("ﾍﾙﾌﾟ(&H)", {
            M::Cmd(ID_HELP, "ﾍﾙﾌﾟ(&H)"),
            M::Cmd(ID_HELP_SEARCH, "検索(&K)"),
            M::Sep(),
            M::Cmd(ID_HOME_PAGE, "Kobeltﾎｰﾑﾍﾟｰｼﾞ(&N)"),
            M::Cmd(ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(&A)..."),
        }),
    });
}

void RegisterAccelerators()
{
    // A virtual-key entry that needs Control; the arrow entries use FVIRTKEY alone and act without
    // a modifier.
    constexpr BYTE ctrl = FVIRTKEY | FCONTROL;
    // Each entry is flags, key and command ID narrowed to WORD; letters are written as upper-case
    // characters because their virtual-key codes equal those character codes. The edit commands
    // bound here appear in no menu registered in this file.
    AfxRegisterAccelerators(IDR_MAINFRAME, {
        {ctrl, 'C', static_cast<WORD>(ID_EDIT_COPY)},
        {ctrl, 'N', static_cast<WORD>(ID_FILE_NEW)},
        {ctrl, 'O', static_cast<WORD>(ID_FILE_OPEN)},
        {ctrl, 'S', static_cast<WORD>(ID_FILE_SAVE)},
        {ctrl, 'V', static_cast<WORD>(ID_EDIT_PASTE)},
        {FVIRTKEY, VK_DOWN, static_cast<WORD>(ID_MOVE_DOWN)},
        {FVIRTKEY, VK_LEFT, static_cast<WORD>(ID_MOVE_LEFT)},
        {FVIRTKEY, VK_RIGHT, static_cast<WORD>(ID_MOVE_RIGHT)},
        {FVIRTKEY, VK_UP, static_cast<WORD>(ID_MOVE_UP)},
        {ctrl, 'X', static_cast<WORD>(ID_EDIT_CUT)},
        {ctrl, 'Z', static_cast<WORD>(ID_EDIT_UNDO)},
    });
}

void RegisterToolBars()
{
    // In each ID list a 0 separates groups; the standard bar lists five command IDs and the large
    // one twenty.
    AfxRegisterToolBar(IDR_MAINFRAME, {25, 32, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_SAVE_COMPOSITE, 0,
                                                ID_SHOW_TEACHING}});
    AfxRegisterToolBar(IDR_LARGE_TOOLBAR,
                       {48, 30, {ID_OPEN_IMAGES, 0, ID_TRIM_IMAGE1, ID_TRIM_IMAGE2, 0, ID_SIZE_ADJUST_TOP,
                                 ID_SIZE_ADJUST_BOTTOM, ID_APPLY_SIZE_ADJUST, 0, ID_MOVE_UP, ID_MOVE_DOWN,
                                 ID_MOVE_LEFT, ID_MOVE_RIGHT, 0, ID_ADD_BORDER, ID_MODIFY_BORDER,
                                 ID_DELETE_BORDER, 0, ID_TEST_FILL, ID_DETAILED_FILL, ID_CLEAR_RESULT, 0,
                                 ID_SYSTEM_SETTINGS, ID_HOME_PAGE, ID_APP_ABOUT, ID_HELP}});
}

void RegisterPictures()
{
    // The pictures reuse the tool bars' and frame's IDs, so each bar's strip is found under the
    // bar's own ID.
    AfxRegisterBitmap(IDR_MAINFRAME, DrawStandardToolBarStrip());
    // Drawn once and registered twice: IDR_LARGE_TOOLBAR gets an 8-bit indexed copy with a colour
    // table, and IDB_LARGE_TOOLBAR gets the image in its drawn format.
    const QImage large = DrawLargeToolBarStrip();
    AfxRegisterBitmap(IDR_LARGE_TOOLBAR, large.convertToFormat(QImage::Format_Indexed8));
    AfxRegisterBitmap(IDB_LARGE_TOOLBAR, large);
    AfxRegisterBitmap(IDB_BANNER, DrawTitleBanner());
    AfxRegisterIcon(IDR_MAINFRAME, DrawApplicationIcon());
    AfxRegisterIcon(IDI_MAKER, DrawMakerIcon());
}

void RegisterDialogs()
{
    using I = AfxDialogItem;
    AfxDialogTemplate about;
    about.caption = "ﾊﾞｰｼﾞｮﾝ情報";
    about.cx = 261;
    about.cy = 221;
    // Each item gives its kind and control ID, then x, y, width and height (the button loop below
    // fills them from x and cx), then text, style flags and, for a picture, the resource ID it
    // shows: the banner under IDB_BANNER and the icon under IDR_MAINFRAME.
    about.items = {
        {I::Bitmap, IDC_STATIC, 7, 7, 247, 77, {}, 0, IDB_BANNER},
        {I::Icon, IDC_STATIC, 7, 94, 20, 20, {}, 0, IDR_MAINFRAME},
        {I::Static, IDC_STATIC, 30, 102, 97, 8, "Ostrel合成 for Windows v1.0", SS_NOPREFIX, 0},
        {I::DefPushButton, IDOK, 195, 197, 59, 16, "OK", WS_TABSTOP, 0},
    };
    AfxRegisterDialogTemplate(IDD_ABOUTBOX, about);

    AfxDialogTemplate bar;
    bar.cx = 458;
    bar.cy = 30;
    // Two static lines caption the bar; the second spaces the six filter names out over the six
    // button groups, so moving buttons means respacing that text.
    bar.items = {
        {I::Static, IDC_STATIC, 0, 4, 70, 8, "詳細合成後の画像処理", 0, 0},
        {I::Static, IDC_STATIC, 92, 3, 340, 8,
         "ｴｯｼﾞ強調　　         　　ｶﾞｳｽﾉｲｽﾞ　          　　ﾉｲｽﾞ除去                    風                      "
         "膨張                      収縮",
         0, 0},
    };
    struct Button {
        UINT id;
        int x;
        int cx;
        const char* caption;
    };
    // Per filter, an RGB button 19 wide and then red, green and blue buttons 13 wide; e.g. the
    // sharpen group runs from x 72 to 133 (120 + 13), and the next one starts at 137. The revert
    // button stands alone at the left.
    static const Button buttons[] = {
        {IDC_FILTER_REVERT, 8, 55, "合成直後に戻す"},
        {IDC_SHARPEN_RGB, 72, 19, "RGB"}, {IDC_SHARPEN_R, 92, 13, "赤"}, {IDC_SHARPEN_G, 106, 13, "緑"},
        {IDC_SHARPEN_B, 120, 13, "青"},
        {IDC_NOISE_RGB, 137, 19, "RGB"}, {IDC_NOISE_R, 157, 13, "赤"}, {IDC_NOISE_G, 171, 13, "緑"},
        {IDC_NOISE_B, 185, 13, "青"},
        {IDC_MEDIAN_RGB, 202, 19, "RGB"}, {IDC_MEDIAN_R, 222, 13, "赤"}, {IDC_MEDIAN_G, 236, 13, "緑"},
        {IDC_MEDIAN_B, 250, 13, "青"},
        {IDC_BLUR_RGB, 267, 19, "RGB"}, {IDC_BLUR_R, 287, 13, "赤"}, {IDC_BLUR_G, 301, 13, "緑"},
        {IDC_BLUR_B, 315, 13, "青"},
        {IDC_DILATE_RGB, 332, 19, "RGB"}, {IDC_DILATE_R, 352, 13, "赤"}, {IDC_DILATE_G, 366, 13, "緑"},
        {IDC_DILATE_B, 380, 13, "青"},
        {IDC_ERODE_RGB, 397, 19, "RGB"}, {IDC_ERODE_R, 417, 13, "赤"}, {IDC_ERODE_G, 431, 13, "緑"},
        {IDC_ERODE_B, 444, 13, "青"},
    };
    // All these buttons share y 14, height 14 and WS_TABSTOP, so the table lists only ID, x, width
    // and caption.
    for (const Button& b : buttons)
        bar.items.push_back({I::PushButton, static_cast<int>(b.id), b.x, 14, b.cx, 14, b.caption, WS_TABSTOP, 0});
    AfxRegisterDialogTemplate(IDD_FILTER_BAR, bar);
}

// The version block: the program's version, maker and product, kept where Qt keeps them so that
// its own dialogs and the desktop see them. The profile names its folder and file explicitly, so
// these names do not move it.
void RegisterVersionBlock()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kobelt"));
    // fromUtf8 because this name holds non-ASCII characters; the ASCII values use QStringLiteral.
    QCoreApplication::setApplicationName(QString::fromUtf8("Ostrel合成"));
}

} // namespace

// Runs each registration helper once, the version names first; the helpers keep no state of their
// own.
void RegisterProgramResources()
{
    RegisterVersionBlock();
    RegisterStrings();
    RegisterMenu();
    RegisterAccelerators();
    RegisterToolBars();
    RegisterPictures();
    RegisterDialogs();
}
// clang-format on
