// The document's command table and the parts of its commands that belong to the application:
// the enabling rules (command-state objects) and the commands that show a dialog.
#include "document/CPastiqDoc.h"
#include "platform/afx/Profile.h"
#include "platform/afxgui/CCmdUI.h"
#include "platform/afxgui/FrameworkIds.h"
#include "platform/afxgui/CWinApp.h"
#include "platform/afxgui/MessageMap.h"
#include "resources/Resource.h"
#include "shell/CDlgOpen.h"
#include "shell/CFileDialogEx.h"
#include "shell/CSysProSeet.h"
#include "shell/DocumentClass.h"

namespace {

// A recent file is ignored while a detailed fill runs; otherwise index n opens menu entry
// ID_FILE_MRU_FILE1 + n, so index 2 opens the third entry. Without an application object nothing
// happens.
void OpenRecentFile(CPastiqDoc& doc, UINT index)
{
    if (doc.IsFillRunning())
        return;
    if (CWinApp* app = AfxGetApp())
        app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + index);
}

// Routes command ids to the document's handlers and enabling rules. Several commands share
// OnUpdateNeedComposite, so changing that rule changes all of them. The four recent-file entries
// at the end go through OpenRecentFile.
BEGIN_DETACHED_MESSAGE_MAP(CPastiqDoc, CDocument)
    ON_COMMAND(ID_TEST_FILL, &CPastiqDoc::OnTestFill)
    ON_COMMAND(ID_MOVE_UP, &CPastiqDoc::OnMoveUp)
    ON_COMMAND(ID_MOVE_DOWN, &CPastiqDoc::OnMoveDown)
    ON_COMMAND(ID_MOVE_LEFT, &CPastiqDoc::OnMoveLeft)
    ON_COMMAND(ID_MOVE_RIGHT, &CPastiqDoc::OnMoveRight)
    ON_COMMAND(ID_TRIM_IMAGE1, &CPastiqDoc::OnTrimImage1)
    ON_COMMAND(ID_TRIM_IMAGE2, &CPastiqDoc::OnTrimImage2)
    ON_COMMAND(ID_DETAILED_FILL, &CPastiqDoc::OnDetailedFill)
    ON_COMMAND(ID_CLEAR_RESULT, &CPastiqDoc::OnClearResult)
    ON_COMMAND(ID_HOME_PAGE, &CPastiqDoc::OnHomePage)
    ON_COMMAND(ID_ADD_BORDER, &CPastiqDoc::OnAddBorder)
    ON_COMMAND(ID_DELETE_BORDER, &CPastiqDoc::OnDeleteBorder)
    ON_COMMAND(ID_SHOW_TEACHING, &CPastiqDoc::OnShowTeaching)
    ON_COMMAND(ID_OPEN_IMAGES, &CPastiqDoc::OnOpenImages)
    ON_COMMAND(ID_SAVE_LEFT_HISTOGRAM, &CPastiqDoc::OnSaveLeftHistogram)
    ON_COMMAND(ID_SYSTEM_SETTINGS, &CPastiqDoc::OnSystemSettings)
    ON_COMMAND(ID_SIZE_ADJUST_TOP, &CPastiqDoc::OnSizeAdjustTop)
    ON_COMMAND(ID_SIZE_ADJUST_BOTTOM, &CPastiqDoc::OnSizeAdjustBottom)
    ON_COMMAND(ID_APPLY_SIZE_ADJUST, &CPastiqDoc::OnApplySizeAdjust)
    ON_COMMAND(ID_MODIFY_BORDER, &CPastiqDoc::OnModifyBorder)
    ON_COMMAND(ID_SAVE_COMPOSITE, &CPastiqDoc::OnSaveComposite)
    ON_COMMAND(ID_SAVE_RIGHT_HISTOGRAM, &CPastiqDoc::OnSaveRightHistogram)
    ON_UPDATE_COMMAND_UI(ID_TEST_FILL, &CPastiqDoc::OnUpdateNeedComposite)
    ON_UPDATE_COMMAND_UI(ID_MOVE_UP, &CPastiqDoc::OnUpdateMoveUp)
    ON_UPDATE_COMMAND_UI(ID_MOVE_DOWN, &CPastiqDoc::OnUpdateMoveDown)
    ON_UPDATE_COMMAND_UI(ID_MOVE_LEFT, &CPastiqDoc::OnUpdateMoveLeft)
    ON_UPDATE_COMMAND_UI(ID_MOVE_RIGHT, &CPastiqDoc::OnUpdateMoveRight)
    ON_UPDATE_COMMAND_UI(ID_TRIM_IMAGE1, &CPastiqDoc::OnUpdateNeedComposite)
    ON_UPDATE_COMMAND_UI(ID_TRIM_IMAGE2, &CPastiqDoc::OnUpdateNeedComposite)
    ON_UPDATE_COMMAND_UI(ID_DETAILED_FILL, &CPastiqDoc::OnUpdateNeedComposite)
    ON_UPDATE_COMMAND_UI(ID_SAVE_LEFT_HISTOGRAM, &CPastiqDoc::OnUpdateNeedComposite)
    ON_UPDATE_COMMAND_UI(ID_APPLY_SIZE_ADJUST, &CPastiqDoc::OnUpdateNeedComposite)
    ON_UPDATE_COMMAND_UI(ID_SAVE_COMPOSITE, &CPastiqDoc::OnUpdateNeedComposite)
    ON_UPDATE_COMMAND_UI(ID_SAVE_RIGHT_HISTOGRAM, &CPastiqDoc::OnUpdateNeedComposite)
    ON_UPDATE_COMMAND_UI(ID_ADD_BORDER, &CPastiqDoc::OnUpdateAddBorder)
    ON_UPDATE_COMMAND_UI(ID_DELETE_BORDER, &CPastiqDoc::OnUpdateDeleteBorder)
    ON_UPDATE_COMMAND_UI(ID_MODIFY_BORDER, &CPastiqDoc::OnUpdateModifyBorder)
    ON_UPDATE_COMMAND_UI(ID_SIZE_ADJUST_TOP, &CPastiqDoc::OnUpdateSizeAdjustTop)
    ON_UPDATE_COMMAND_UI(ID_SIZE_ADJUST_BOTTOM, &CPastiqDoc::OnUpdateSizeAdjustBottom)
    ON_UPDATE_COMMAND_UI(ID_SHOW_TEACHING, &CPastiqDoc::OnUpdateShowTeaching)
    // While a detailed fill runs, nothing may release or replace what it reads.
    ON_UPDATE_COMMAND_UI(ID_CLEAR_RESULT, &CPastiqDoc::OnUpdateNotWhileFilling)
    ON_UPDATE_COMMAND_UI(ID_OPEN_IMAGES, &CPastiqDoc::OnUpdateNotWhileFilling)
    ON_UPDATE_COMMAND_UI(ID_FILE_NEW, &CPastiqDoc::OnUpdateNotWhileFilling)
    ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, &CPastiqDoc::OnUpdateNotWhileFilling)
        // A recent file opens only when no fill runs (its rule belongs to the list's display).
        .CommandFn(ID_FILE_MRU_FILE1 + 0, CN_COMMAND, [](CPastiqDoc* doc) { OpenRecentFile(*doc, 0); })
        .CommandFn(ID_FILE_MRU_FILE1 + 1, CN_COMMAND, [](CPastiqDoc* doc) { OpenRecentFile(*doc, 1); })
        .CommandFn(ID_FILE_MRU_FILE1 + 2, CN_COMMAND, [](CPastiqDoc* doc) { OpenRecentFile(*doc, 2); })
        .CommandFn(ID_FILE_MRU_FILE1 + 3, CN_COMMAND, [](CPastiqDoc* doc) { OpenRecentFile(*doc, 3); })
END_MESSAGE_MAP()

// A composite exists and no detailed fill works on it.
BOOL CanChangeComposite(const CPastiqDoc& doc)
{
    // Both parts are needed: with no composite, or with a fill running, every command using this
    // rule is disabled.
    return doc.m_composite != nullptr && !doc.IsFillRunning();
}

const char* const kSaveTitle = "保存ﾌｧｲﾙを選択";

// The path chosen in the export dialog with the filter; empty when cancelled. *typeIndex gets the
// selected type, from 0.
CString AskSavePath(const char* filter, int* typeIndex)
{
    // FALSE makes it a save dialog; OFN_OVERWRITEPROMPT asks before an existing file is replaced.
    CFileDialogEx dialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter, nullptr, 0,
                         TRUE);
    dialog.m_ofn.lpstrTitle = kSaveTitle;
    if (dialog.DoModal() != IDOK)
        return {};
    // nFilterIndex counts from 1, so the first type gives 0; choosing PNG, the third type, gives
    // 2.
    if (typeIndex)
        *typeIndex = static_cast<int>(dialog.m_ofn.nFilterIndex) - 1;
    return dialog.GetPathName();
}

void SaveHistogram(CPastiqDoc& doc, CSourceImage& record)
{
    // The means are divided by the working image's size: nothing to write without it.
    if (!record.m_working)
        return;
    // A cancelled dialog gives an empty path, and nothing is written.
    const CString path = AskSavePath("CSVﾌｧｲﾙ (*.csv)|*.csv||", nullptr);
    if (!path.empty())
        doc.WriteHistogramFile(record, path);
}

} // namespace

// The document's run-time class, which also brings its command table into the program.
CRuntimeClass* PastiqDocClass()
{
    // The same record as PastiqDocClass in DocumentClass.cpp; the cast line refers to the map's
    // registration object so that the command table goes wherever this function is used.
    static CRuntimeClass record(
        "CPastiqDoc", [] { return static_cast<CObject*>(new CPastiqDoc); },
        [] { return AfxRuntimeClassOf<CDocument>(); });
    (void)afxMessageMapRegisteredCPastiqDoc;
    return &record;
}

void CPastiqDoc::OnUpdateMoveUp(CCmdUI* pCmdUI)
{
    // m_moveY stays within -m_margin..m_margin: with a margin of 10, Up turns off at -10 and Down
    // at 10.
    pCmdUI->Enable(m_moveY > -m_margin && CanChangeComposite(*this));
}

void CPastiqDoc::OnUpdateMoveDown(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_moveY < m_margin && CanChangeComposite(*this));
}

void CPastiqDoc::OnUpdateMoveLeft(CCmdUI* pCmdUI)
{
    // m_moveX runs from 0 to 2 * m_margin, so Left turns off at 0.
    pCmdUI->Enable(m_moveX > 0 && CanChangeComposite(*this));
}

void CPastiqDoc::OnUpdateMoveRight(CCmdUI* pCmdUI)
{
    // Image 2 never leaves the canvas: its first kept column stays on it.
    pCmdUI->Enable(m_moveX < 2 * m_margin && RightMoveStaysOnCanvas() && CanChangeComposite(*this));
}

void CPastiqDoc::OnUpdateNeedComposite(CCmdUI* pCmdUI)
{
    // The exports wait for a running fill too: they read pixels the worker is writing.
    pCmdUI->Enable(CanChangeComposite(*this));
}

void CPastiqDoc::OnUpdateAddBorder(CCmdUI* pCmdUI)
{
    // These rules only set the check mark of the current teaching mode; they never disable the
    // command.
    pCmdUI->SetCheck(m_teachMode == TEACH_ADD ? 1 : 0);
}
void CPastiqDoc::OnUpdateDeleteBorder(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_teachMode == TEACH_DELETE ? 1 : 0);
}
void CPastiqDoc::OnUpdateModifyBorder(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_teachMode == TEACH_MODIFY ? 1 : 0);
}
void CPastiqDoc::OnUpdateSizeAdjustTop(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_teachMode == TEACH_SIZE_TOP ? 1 : 0);
}
void CPastiqDoc::OnUpdateSizeAdjustBottom(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_teachMode == TEACH_SIZE_BOTTOM ? 1 : 0);
}
void CPastiqDoc::OnUpdateShowTeaching(CCmdUI* pCmdUI)
{
    // The mark shows only when m_showTeaching is exactly 1; any other value leaves it cleared.
    pCmdUI->SetCheck(m_showTeaching == 1 ? 1 : 0);
}

void CPastiqDoc::OnUpdateNotWhileFilling(CCmdUI* pCmdUI)
{
    // Unlike the rule above, these commands need no composite, only that no fill is running.
    pCmdUI->Enable(!IsFillRunning());
}

void CPastiqDoc::OnOpenImages()
{
    // The dialog starts with the current file names; a cancelled dialog leaves the document as it
    // was.
    CDlgOpen dialog(nullptr, this);
    dialog.m_file1 = m_source1.m_file;
    dialog.m_file2 = m_source2.m_file;
    if (dialog.DoModal() != IDOK)
        return;
    OpenImages(dialog.m_file1, dialog.m_file2);
}

void CPastiqDoc::OnSaveComposite()
{
    int typeIndex = 0;
    // The filter lists JPEG, BMP, PNG and TIFF, so WriteCompositeFile gets 0 to 3 in that order.
    const CString path = AskSavePath(
        "JPEGﾌｧｲﾙ (*.jpg)|*.jpg|ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)|*.bmp|PNGﾌｧｲﾙ (*.png)|*.png|TIFFﾌｧｲﾙ (*.tif)|*.tif||",
        &typeIndex);
    if (!path.empty())
        WriteCompositeFile(path, typeIndex);
}

void CPastiqDoc::OnSaveLeftHistogram()
{
    // The left histogram belongs to image 1 and the right one to image 2.
    SaveHistogram(*this, m_source1);
}

void CPastiqDoc::OnSaveRightHistogram()
{
    SaveHistogram(*this, m_source2);
}

void CPastiqDoc::OnSystemSettings()
{
    CSysProSeet sheet("設定", nullptr, 0, this);
    // The dialog starts from the stored values; sys_load is read from the profile with 0 as its
    // default.
    sheet.m_configPage.m_sysStep = GetSettingsValue("sys_step");
    sheet.m_configPage.m_sysHaba = GetSettingsValue("sys_haba");
    sheet.m_configPage.m_sysGosa = GetSettingsValue("sys_gosa");
    sheet.m_configPage.m_sysLoad = GetProfileInt("Settings", "sys_load", 0);
    // Cancel writes nothing to the profile and changes nothing in the document.
    if (sheet.DoModal() != IDOK)
        return;
    WriteProfileInt("Settings", "sys_step", sheet.m_configPage.m_sysStep);
    WriteProfileInt("Settings", "sys_haba", sheet.m_configPage.m_sysHaba);
    WriteProfileInt("Settings", "sys_gosa", sheet.m_configPage.m_sysGosa);
    WriteProfileInt("Settings", "sys_load", sheet.m_configPage.m_sysLoad);
    // Of the four values, only the step is also copied into the document; the others are written
    // to the profile alone.
    m_sysStep = sheet.m_configPage.m_sysStep;
}
