#pragma once
// Scaffolding of the side-panel tests: a real document with two small pictures, both panels as
// its views, and in place of the composite view a window that adjusts the images and counts
// their histograms for the view codes, as the composite view does, and records every code.
#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

#include "common/UserInput.h"
#include "document/DocTestSupport.h"
#include "platform/afx/WaitCursor.h"
#include "platform/afxgui/CCreateContext.h"
#include "shell/CLeftView.h"
#include "shell/CRightView.h"
#include "shell/PanelTemplates.h"

class CompositeStandIn : public CWnd {
public:
    explicit CompositeStandIn(CPastiqDoc& doc) : m_doc(doc) {}

    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        const int code = CommandCode(lParam);
        codes.emplace_back(message, code);
        if (message != WM_VIEW_COMMAND || !m_doc.m_source1.m_working || !m_doc.m_source2.m_working)
            return 0;
        const bool left = code == VC_ADJUST_LEFT || code == VC_HISTOGRAM_LEFT;
        CSourceImage& image = left ? m_doc.m_source1 : m_doc.m_source2;
        if (code == VC_ADJUST_LEFT || code == VC_ADJUST_RIGHT) {
            m_doc.SetAnalysisRegion(image, 0);
            m_doc.ApplyAnalysisRegion(image, 0);
            m_doc.ApplyAdjustments(image);
        }
        if (code == VC_ADJUST_LEFT || code == VC_ADJUST_RIGHT || code == VC_HISTOGRAM_LEFT ||
            code == VC_HISTOGRAM_RIGHT) {
            m_doc.SetAnalysisRegion(image, 0);
            m_doc.ComputeHistograms(image);
            if (left)
                m_doc.SendLeftPaneCommand(PC_REDRAW);
            else
                m_doc.SendRightPaneCommand(PC_REDRAW);
        }
        return 0;
    }

    // The view codes received, in order.
    std::vector<int> ViewCodes() const
    {
        std::vector<int> out;
        for (const auto& [message, code] : codes)
            if (message == WM_VIEW_COMMAND)
                out.push_back(code);
        return out;
    }

    std::vector<std::pair<UINT, int>> codes;

private:
    CPastiqDoc& m_doc;
};

class PanelTest : public DocTest {
protected:
    void TearDown() override
    {
        left.reset();
        right.reset();
        composite.reset();
        SetWaitCursorHandler({});
        DocTest::TearDown();
    }

    // A document with the stand-in and both panels as views, their initial update run as at
    // start-up; then the two pictures opened (which resets the panels).
    void Open(const std::string& file1, const std::string& file2)
    {
        // The views of a previous document go first: they leave its view list as they go.
        left.reset();
        right.reset();
        composite.reset();
        CPastiqDoc& d = NewDoc();
        composite = std::make_unique<CompositeStandIn>(d);
        d.AddView(composite.get());
        OpenPanelsAndPair(d, file1, file2);
        composite->codes.clear();
    }
    // Both panels as views of the document after those it has, their initial update run as at
    // start-up; then the two pictures opened.
    void OpenPanelsAndPair(CPastiqDoc& d, const std::string& file1, const std::string& file2)
    {
        CCreateContext context;
        context.m_pCurrentDoc = &d;
        // Each panel large enough for its whole form: no scroll bar lies over a control.
        left = std::make_unique<CLeftView>();
        right = std::make_unique<CRightView>();
        ASSERT_TRUE(left->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 260}, nullptr, 1, &context));
        ASSERT_TRUE(right->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 480, 260}, nullptr, 2, &context));
        left->OnInitialUpdate();
        right->OnInitialUpdate();
        d.SendLeftPaneCommand(PC_DISABLE);
        d.SendRightPaneCommand(PC_DISABLE);
        ASSERT_EQ(d.LoadLeftImage(file1), 1);
        ASSERT_EQ(d.LoadRightImage(file2, 0), 1);
    }
    void OpenFlat(int level1 = 128, int level2 = 128)
    {
        Open(WriteFlat("1.png", 40, 30, level1), WriteFlat("2.png", 40, 30, level2));
    }

    template <class Widget>
    static Widget* Control(CSidePanel& panel, int id)
    {
        CWidgetWnd* control = panel.GetDlgItem(id);
        return control ? qobject_cast<Widget*>(control->GetWidget()) : nullptr;
    }
    // A user's click at the button's centre.
    static void Click(CSidePanel& panel, int id)
    {
        EXPECT_TRUE(UserClick(Control<QAbstractButton>(panel, id))) << id;
    }
    // The user's edit of a number field that leaves `text` in it, as a paste does.
    static void Type(CSidePanel& panel, int id, const QString& text)
    {
        QLineEdit* edit = Control<QLineEdit>(panel, id);
        edit->setText(text);
        emit edit->textEdited(text);
    }
    static QString Text(CSidePanel& panel, int id) { return Control<QLineEdit>(panel, id)->text(); }

    std::unique_ptr<CompositeStandIn> composite;
    std::unique_ptr<CLeftView> left;
    std::unique_ptr<CRightView> right;
};
