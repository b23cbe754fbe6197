#pragma once
// What the document template hands to a new frame and its views: the view class to create, the
// document the views show, the template and the frame.
class CRuntimeClass;
class CDocument;
class CSingleDocTemplate;
class CFrameWnd;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CSingleDocTemplate* m_pNewDocTemplate = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};
