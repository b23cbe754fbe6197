/*
 * Chooses at compile time the class of each main-window view: a view's own class when its header
 * is found, otherwise CEmptyPaneView. The left and right panels are switched together, so either
 * both panels appear or both panes stay empty.
 */
#include "shell/PaneViews.h"

#include "shell/CEmptyPaneView.h"

#if __has_include("view/CPastiqView.h")
#include "view/CPastiqView.h"
#define OSTREL_COMPOSITE_VIEW CPastiqView
#else
#define OSTREL_COMPOSITE_VIEW CEmptyPaneView
#endif
#if __has_include("shell/CLeftView.h") && __has_include("shell/CRightView.h")
#include "shell/CLeftView.h"
#include "shell/CRightView.h"
#define OSTREL_LEFT_PANEL CLeftView
#define OSTREL_RIGHT_PANEL CRightView
#else
#define OSTREL_LEFT_PANEL CEmptyPaneView
#define OSTREL_RIGHT_PANEL CEmptyPaneView
#endif

CRuntimeClass* CompositeViewClass()
{
    return RUNTIME_CLASS(OSTREL_COMPOSITE_VIEW);
}

CRuntimeClass* LeftPanelClass()
{
    return RUNTIME_CLASS(OSTREL_LEFT_PANEL);
}

CRuntimeClass* RightPanelClass()
{
    return RUNTIME_CLASS(OSTREL_RIGHT_PANEL);
}
