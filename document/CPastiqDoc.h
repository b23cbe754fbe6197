#pragma once
// The one document of a run: the two source images, the placement of image 2 against image 1,
// the teaching mode, the boundary list (inside the gap-fill parameter block), the composite, the
// histogram table, the quiet rows and the copies of the settings. Other parts of the program
// read and write its fields directly; it tells the views about changes only by command codes.
#include <array>
#include <memory>

#include "document/CSourceImage.h"
#include "document/ViewCommands.h"
#include "fill/CDrawFunc.h"
#include "fill/CGapFillParam.h"
#include "fill/GapGeometry.h"
#include "platform/afx/CDocument.h"
#include "platform/afx/CObList.h"
#include "platform/afx/CString.h"
#include "platform/afx/CWinThread.h"
#include "platform/ipl/Ipl.h"
#include "toolkit/CImageFunc.h"
#include "toolkit/CVexadraw.h"

constexpr int TEACH_NONE = 0;
constexpr int TEACH_ADD = 1;
constexpr int TEACH_DELETE = 2;
constexpr int TEACH_MODIFY = 3;
constexpr int TEACH_SIZE_TOP = 10;
constexpr int TEACH_SIZE_BOTTOM = 11;

constexpr int QUIET_ROWS_MAX = 2048;

// Types the composite is written as, in the order of the save dialog's filter.
constexpr int SAVE_TYPE_JPEG = 0;
constexpr int SAVE_TYPE_BMP = 1;
constexpr int SAVE_TYPE_PNG = 2;
constexpr int SAVE_TYPE_TIFF = 3;

class CCmdUI;

// The address the home-page command opens.
constexpr char kHomePageAddress[] = "https://www.kobelt.example/ostrel/";

class CPastiqDoc : public CDocument {
public:
    CPastiqDoc();
    ~CPastiqDoc() override;

    // The work-state file: written to a storing archive, read from a loading one.
    void Serialize(CArchive& ar) override;
    // Reads the work-state file, then loads and prepares the two images it names. The document
    // takes what the file holds only once both pictures are decoded: a failed open changes
    // nothing.
    BOOL OnOpenDocument(const char* path) override;
    // A new work state: no boundaries, panels disabled, both records reset; images, placement
    // and adjustments are kept.
    BOOL OnNewDocument() override;

    // Commands of the menu, the large toolbar and the arrow keys. Most set a field and broadcast
    // a view code; the composite view does the work.
    void OnTestFill();
    void OnMoveUp();
    void OnMoveDown();
    void OnMoveLeft();
    void OnMoveRight();
    void OnTrimImage1();
    void OnTrimImage2();
    void OnDetailedFill();
    void OnClearResult();
    void OnHomePage();
    void OnAddBorder();
    void OnDeleteBorder();
    void OnModifyBorder();
    void OnSizeAdjustTop();
    void OnSizeAdjustBottom();
    void OnShowTeaching();
    // Takes two new image paths: a fresh placement, no boundaries, no adjustments, both images
    // loaded and prepared. Reports a path that cannot be loaded, and then changes nothing.
    void OpenImages(const CString& file1, const CString& file2);
    // Whether a detailed fill is running: commands that would change what it reads are held off.
    BOOL IsFillRunning() const { return m_gapFillThread != nullptr; }
    // The gap's columns from image 1's width and the placement (MOVEX, TRIM1, TRIM2); image 1
    // must have its working image.
    GapGeometry GetGapGeometry() const;
    // Whether image 2's first kept column (w1 + MOVEX + TRIM2) still lies on the canvas after one
    // more move to the right; false without a canvas or image 1.
    bool RightMoveStaysOnCanvas() const;

    // Commands that show a dialog, and the enabling rules: part of the application, which has
    // the dialogs and the command-state objects.
    void OnOpenImages();
    void OnSystemSettings();
    void OnSaveComposite();
    void OnSaveLeftHistogram();
    void OnSaveRightHistogram();
    void OnUpdateMoveUp(CCmdUI* pCmdUI);
    void OnUpdateMoveDown(CCmdUI* pCmdUI);
    void OnUpdateMoveLeft(CCmdUI* pCmdUI);
    void OnUpdateMoveRight(CCmdUI* pCmdUI);
    void OnUpdateNeedComposite(CCmdUI* pCmdUI);
    void OnUpdateAddBorder(CCmdUI* pCmdUI);
    void OnUpdateDeleteBorder(CCmdUI* pCmdUI);
    void OnUpdateModifyBorder(CCmdUI* pCmdUI);
    void OnUpdateSizeAdjustTop(CCmdUI* pCmdUI);
    void OnUpdateSizeAdjustBottom(CCmdUI* pCmdUI);
    void OnUpdateShowTeaching(CCmdUI* pCmdUI);
    // Enabled unless a detailed fill is running (new work state, opening, clearing the result).
    void OnUpdateNotWhileFilling(CCmdUI* pCmdUI);

    // Broadcasts of a command code to every view, in view order, synchronously.
    void SendViewCommand(int code);
    void SendLeftPaneCommand(int code);
    void SendRightPaneCommand(int code);

    // Loading: 1 when the image was decoded and prepared, 0 when the file cannot be decoded.
    int LoadLeftImage(CString path);
    int LoadRightImage(CString path, int fromWorkFile);
    void FindQuietRows();

    // The size fit of image 2 from the four size marks.
    void OnApplySizeAdjust();

    // Seam-strip analysis of one source record; each does nothing without a working image.
    void SetAnalysisRegion(CSourceImage& record, int type);
    void ApplyAnalysisRegion(CSourceImage& record, int detach);
    void ApplyAdjustments(CSourceImage& record);
    void ComputeHistograms(CSourceImage& record);
    void GetLuminanceRange(CSourceImage& record, int* low, int* high);
    static void FindHistogramRange(const int table[256], int threshold, int* low, int* high);
    void AdjustChannel(CSourceImage& record, int channel, int threshold, int* low, int* high);
    void UpdateImageAnalysis(CSourceImage& record, int* low, int* high);
    void UpdateChannelAnalysis(CSourceImage& record, int channel, int threshold, int* low, int* high);
    // A channel measured from counts instead of its adjusted plane. CountChannelLevels counts
    // the channel's unadjusted levels inside the region (counts untouched when the region lies
    // outside the image) and leaves the region detached, as UpdateChannelAnalysis does.
    // ChannelLevel is the level that a level becomes under a contrast and brightness as
    // AdjustChannel applies them, ChannelLevels the table of all 256, and AdjustCounts the counts
    // that AdjustChannel would find in a region whose unadjusted levels are counted in `counts`.
    void CountChannelLevels(CSourceImage& record, int channel, int counts[256]);
    static BYTE ChannelLevel(int contrast, int bright, int level);
    static std::array<BYTE, 256> ChannelLevels(int contrast, int bright);
    static void AdjustCounts(const int counts[256], int contrast, int bright, int adjusted[256]);

    // Exports, given the path chosen by the user.
    static void FindContentBounds(IplImage* image, int* top, int* bottom, int* right);
    // The composite cropped to its content; a path without a known image extension gets the
    // extension of the selected type. 1 written, 0 not (after a message).
    int WriteCompositeFile(CString path, int typeIndex);
    // The histogram text of one record. 1 written, 0 not.
    int WriteHistogramFile(CSourceImage& record, const CString& path);

    int m_sysLoad;          // 1: decode through the plug-ins; otherwise through OpenCV
    int m_sysFitting;       // 1: opening images scales image 2 to image 1's height
    CSourceImage m_source1; // image 1, left
    CSourceImage m_source2; // image 2, right
    CImageFunc m_imageFunc;
    CVexadraw m_vexadraw;
    CDrawFunc m_drawFunc;
    int m_moveX;
    int m_moveY;
    int m_trim1;
    int m_trim2;
    int m_teachMode;
    int m_showTeaching;
    CWinThread* m_gapFillThread;  // the running worker; null when none runs
    CGapFillParam m_gapFillParam; // its m_borders is the boundary list (CTeachEdge*, owned)
    IplImage* m_composite;
    POSITION m_currentBorder; // the selected boundary in m_gapFillParam.m_borders
    IplLUT m_histLut;         // keys 0..256; receives the counts of each histogram
    IplLUT* m_histLutPtr;
    int m_quietRows[QUIET_ROWS_MAX] = {};
    int m_quietRowCount = 0;
    int m_resize1[2]; // top size marks: [0] row of image 1, [1] row of image 2
    int m_resize2[2]; // bottom size marks; -1 = unset
    int m_margin;     // composite row of image 1's top row
    int m_sysStep;
    int m_sysHaba;
    int m_sysGosa;

    // "sys_step", "sys_haba" or "sys_gosa" of the profile's "Settings", held to the range the
    // settings page accepts: a value outside it reads as the setting's default, as a missing one does.
    static int GetSettingsValue(const char* entry);

private:
    // What a work-state file sets: the image paths, the values of the number tags, the boundaries.
    struct WorkState;
    // A picture decoded for one of the records, held until the record takes it.
    struct DecodedPicture;
    // Image 2's marks and offsets, and the scale that loading it gives.
    struct RightPlacement;
    // Both pictures prepared apart from the document, with image 2's placement and the quiet rows.
    struct StagedPictures;
    // A boundary list that deletes its records when it goes.
    struct OwnedBoundaries;

    void Broadcast(UINT message, int code);
    // Decodes the path into `loaded` (OpenCV) or `picture` (plug-ins); 0 when it cannot be
    // decoded or cannot be prepared: image 1 (setsCanvas) must make the canvas, image 2 an image
    // of its own size.
    int DecodeInto(IplImage*& loaded, CDecodedPicture& picture, const CString& path, bool setsCanvas);
    // The rest of LoadLeftImage and LoadRightImage once the record holds its decoded picture.
    int PrepareLeftImage();
    int PrepareRightImage(int fromWorkFile);
    // Prepares the record from its decoded picture; false when anything of it could not be made,
    // for want of memory too.
    static bool PrepareRecord(CSourceImage& record);
    // Tells the views and panels that both records hold new prepared pictures; false when they
    // ran out of memory making the composite, the display or anything else they show.
    bool ShowNewPictures();
    // The views let go of their display, the document of its composite and both pictures, and
    // the panels are disabled: what is left after the views could not show the pictures.
    void LetGoOfPictures();
    // Shows the records' pictures again after a failed install, or lets go of them when that
    // fails too.
    void ShowHeldPictures();
    RightPlacement PlaceRightImage(const RightPlacement& current, int fromWorkFile, int height1,
                                   int workingHeight1, int height2) const;
    // Decodes both pictures and checks that both can be prepared with the marks and offsets of
    // `placement`: 0 when they can, else the picture (1 or 2) that cannot be decoded or prepared,
    // for want of memory too. Nothing of the document changes.
    int DecodePictures(const CString& file1, const CString& file2, const RightPlacement& placement,
                       int fromWorkFile, DecodedPicture& picture1, DecodedPicture& picture2);
    // Decodes both pictures and prepares them in `staged` as the loads prepare them, image 2 placed
    // from `placement`, and finds their quiet rows with the given trims. False, after the message
    // naming the picture, when one cannot be decoded, prepared or held in memory. Nothing of the
    // document changes.
    bool StagePictures(const CString& file1, const CString& file2, const RightPlacement& placement,
                       int fromWorkFile, int trim1, int trim2, StagedPictures& staged);
    // The records take the staged pictures, image 2 its placement, the document the quiet rows,
    // without allocating; then the views are told. False when the views could not show them: the
    // records then hold their old pictures again (not yet shown) and the new ones are freed.
    bool InstallPictures(StagedPictures& staged);
    // The quiet rows of two prepared records with the given trims, into `rows`; their number.
    static int QuietRows(const CSourceImage& source1, const CSourceImage& source2, int trim1, int trim2,
                         int rows[QUIET_ROWS_MAX]);
    void StoreWorkState(CArchive& ar);
    void LoadWorkState(CArchive& ar);
    // Reads the file's tags into `state`, which starts with the document's values; false when the
    // file is not a work-state file or holds a line no work-state file can hold.
    static bool ReadWorkState(CArchive& ar, WorkState& state);
    void CaptureWorkState(WorkState& state);
    // Appends a record to `list` for each boundary of `state`.
    void MakeBoundaries(const WorkState& state, CObList& list);
    // The document takes the values and paths of `state` and the records of `boundaries`, whose
    // list gets the document's old records. Allocates nothing.
    void TakeWorkState(WorkState& state, CObList& boundaries) noexcept;
    // The document field of value `index` of number tag `tag`.
    int& NumberField(size_t tag, int index);

    // While the document's own open reads its file, the state read is left here instead of in the
    // document.
    WorkState* m_heldState = nullptr;

    std::unique_ptr<int[]> m_histKeys;
    std::unique_ptr<int[]> m_histCounts;
};
