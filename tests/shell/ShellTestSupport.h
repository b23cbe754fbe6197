#pragma once
// Fixture of the application tests: a temporary profile, message boxes answered at once and
// recorded, and the real application started through its InitInstance.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/IsolatedTest.h"
#include "common/UserInput.h"
#include "document/CPastiqDoc.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Profile.h"
#include "platform/afxgui/CDialog.h"
#include "platform/afxgui/CFileDialog.h"
#include "shell/CMainFrame.h"
#include "shell/CPastiqApp.h"
#include "document/ViewCommands.h"
#include "resources/Resource.h"

// Every button of the post-filter bar with the view code it sends.
struct PostFilterButton {
    UINT id;
    int code;
};
inline constexpr PostFilterButton kPostFilterButtons[] = {
    {IDC_FILTER_REVERT, VC_FILTER_REVERT},
    {IDC_SHARPEN_RGB, VC_SHARPEN_RGB},
    {IDC_SHARPEN_R, VC_SHARPEN_R},
    {IDC_SHARPEN_G, VC_SHARPEN_G},
    {IDC_SHARPEN_B, VC_SHARPEN_B},
    {IDC_NOISE_RGB, VC_NOISE_RGB},
    {IDC_NOISE_R, VC_NOISE_R},
    {IDC_NOISE_G, VC_NOISE_G},
    {IDC_NOISE_B, VC_NOISE_B},
    {IDC_MEDIAN_RGB, VC_MEDIAN_RGB},
    {IDC_MEDIAN_R, VC_MEDIAN_R},
    {IDC_MEDIAN_G, VC_MEDIAN_G},
    {IDC_MEDIAN_B, VC_MEDIAN_B},
    {IDC_BLUR_RGB, VC_BLUR_RGB},
    {IDC_BLUR_R, VC_BLUR_R},
    {IDC_BLUR_G, VC_BLUR_G},
    {IDC_BLUR_B, VC_BLUR_B},
    {IDC_DILATE_RGB, VC_DILATE_RGB},
    {IDC_DILATE_R, VC_DILATE_R},
    {IDC_DILATE_G, VC_DILATE_G},
    {IDC_DILATE_B, VC_DILATE_B},
    {IDC_ERODE_RGB, VC_ERODE_RGB},
    {IDC_ERODE_R, VC_ERODE_R},
    {IDC_ERODE_G, VC_ERODE_G},
    {IDC_ERODE_B, VC_ERODE_B},
};

// Chooses the menu item of command `id` as a user does: a click on its menu's title in the frame's
// menu bar, a click on each submenu on the way, and a click on the item. Each menu is searched once
// it is open, as opening it may change its items (the recent files). Passes when every click reached
// the open menu.
inline ::testing::AssertionResult UserChooseMenuItem(CFrameWnd* frame, UINT id)
{
    // Whether the action is the item, or a submenu that holds it at some depth; hidden items
    // cannot be chosen.
    std::function<bool(QAction*)> leadsTo = [&](QAction* action) {
        if (!action->isVisible())
            return false;
        if (QMenu* menu = action->menu()) {
            const QList<QAction*> inner = menu->actions();
            return std::any_of(inner.begin(), inner.end(), leadsTo);
        }
        return action->property("afxCommandId").toUInt() == id;
    };
    QMenuBar* bar = qobject_cast<QMainWindow*>(frame->GetWidget())->menuBar();
    QWidget* holder = bar;
    for (;;) {
        const QList<QAction*> actions = holder->actions();
        const auto next = std::find_if(actions.begin(), actions.end(), leadsTo);
        if (next == actions.end())
            return ::testing::AssertionFailure() << "no menu item has command " << id;
        QAction* action = *next;
        const QRect where = holder == bar ? bar->actionGeometry(action)
                                          : static_cast<QMenu*>(holder)->actionGeometry(action);
        if (auto clicked = UserClick(holder, Qt::LeftButton, where.center()); !clicked)
            return clicked;
        if (!action->menu())
            return ::testing::AssertionSuccess();
        if (QApplication::activePopupWidget() != action->menu())
            return ::testing::AssertionFailure() << "the menu of \"" << action->text().toStdString()
                                                 << "\" did not open";
        holder = action->menu();
    }
}

// Records the view codes the document broadcasts, as a view of the document.
class CodeRecorder : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_VIEW_COMMAND)
            codes.push_back(CommandCode(lParam));
        return 0;
    }
    std::vector<int> codes;
};

// The program's application, which calls `beforeRecentFile` whenever a file is about to enter the
// recent-file list: the document template adds the file it has just opened, right after the
// document's own open.
class WatchedApp : public CPastiqApp {
public:
    void AddToRecentFileList(const char* lpszPathName) override
    {
        if (beforeRecentFile)
            beforeRecentFile();
        CPastiqApp::AddToRecentFileList(lpszPathName);
    }
    std::function<void()> beforeRecentFile;
};

class ShellTest : public IsolatedTest {
protected:
    void TearDown() override
    {
        m_app.reset();
        CFileDialog::SetAnswerer({});
        CDialog::SetModalRunner({});
        IsolatedTest::TearDown();
    }

    // Starts the application (`app`, or a new one) with the command-line arguments; InitInstance's
    // result.
    BOOL Start(std::vector<CString> arguments = {}, std::unique_ptr<CPastiqApp> app = nullptr)
    {
        m_app = app ? std::move(app) : std::make_unique<CPastiqApp>();
        m_app->m_arguments = std::move(arguments);
        // What the framework's entry routine names: the executable with the extension HLP.
        m_app->m_pszHelpFilePath = strdup("/opt/ostrel/Ostrelmix.HLP");
        return m_app->InitInstance();
    }
    // Ends the run as closing the main window does: the frame writes its profile values.
    void Close()
    {
        if (CMainFrame* frame = Frame())
            frame->DestroyWindow();
        // The window goes now, as the event loop would take it, while what it refers to is there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A picture of 60 x 40 pixels in one colour made from `shade`, crossed by a black diagonal.
    std::string WriteImage(const std::string& name, int shade) const
    {
        cv::Mat image(40, 60, CV_8UC3, cv::Scalar(shade, shade / 2, 255 - shade));
        for (int y = 0; y < image.rows; ++y)
            image.at<cv::Vec3b>(y, y) = cv::Vec3b(0, 0, 0);
        const std::string path = PathOf(name);
        cv::imwrite(path, image);
        return path;
    }
    CMainFrame* Frame() const { return m_app ? dynamic_cast<CMainFrame*>(m_app->m_pMainWnd) : nullptr; }
    CPastiqDoc* Doc() const { return Frame() ? dynamic_cast<CPastiqDoc*>(Frame()->GetActiveDocument()) : nullptr; }
    std::unique_ptr<CPastiqApp> m_app;
};
