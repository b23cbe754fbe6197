/*
 * Keeps dialog templates by id behind a mutex and turns a template into controls. The template's
 * face and point size give a font, and dialog units are measured from that font and widened until
 * the static texts fit. Each item then becomes a control of its kind, placed by those units.
 */
#include "platform/afxgui/DialogTemplates.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/afxgui/CButton.h"
#include "platform/afxgui/CEdit.h"
#include "platform/afxgui/CProgressCtrl.h"
#include "platform/afxgui/CSliderCtrl.h"
#include "platform/afxgui/CStatic.h"
#include "platform/afxgui/Resources.h"
#include "platform/win/FontSubstitution.h"

namespace {

// One mutex guards registering and looking up. The pointer a lookup returns is used after the lock
// is released, and std::map keeps it on the same element while other ids are added.
std::mutex g_mutex;

std::map<UINT, AfxDialogTemplate>& templates()
{
    static std::map<UINT, AfxDialogTemplate> all;
    return all;
}

QFont templateFont(const AfxDialogTemplate& t)
{
    LOGFONT lf;
    // The value is rounded to the nearest pixel and passed negative: 9 points give (864 + 36) / 72
    // = 12.
    lf.lfHeight = -(t.pointSize * 96 + 36) / 72; // points at 96 dots per inch, as pixels
    std::strncpy(lf.lfFaceName, t.font.c_str(), LF_FACESIZE - 1);
    return FontFromLogFont(lf);
}

// Whether `text` paints whole as a static text does in a rectangle of width x height pixels: its
// lines, broken at words or between characters, each fit the width and together the height.
bool textFits(const QFont& font, const QString& text, int width, int height)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font).leading();
    qreal bottom = -leading;
    bool fits = true;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A single line that is too wide fails the whole text, though the remaining lines are
        // still laid out.
        fits = fits && line.naturalTextWidth() <= width;
        bottom += leading + line.height();
    }
    layout.endLayout();
    return fits && bottom <= height;
}

bool staticTextsFit(const AfxDialogTemplate& t, const QFont& font, const AfxDialogUnits& du)
{
    for (const AfxDialogItem& item : t.items) {
        if (item.kind != AfxDialogItem::Static || item.text.empty())
            continue;
        // Width and height come from the converted edges, as in createControl, so the rounding
        // matches the rectangle the control gets. Empty texts and items of other kinds never fail.
        if (!textFits(font, QString::fromUtf8(item.text.c_str()), du.X(item.x + item.cx) - du.X(item.x),
                      du.Y(item.y + item.cy) - du.Y(item.y)))
            return false;
    }
    return true;
}

std::unique_ptr<CWidgetWnd> createControl(const AfxDialogItem& item, CWidgetWnd* parent, const AfxDialogUnits& du)
{
    const RECT r{du.X(item.x), du.Y(item.y), du.X(item.x + item.cx), du.Y(item.y + item.cy)};
    const DWORD style = item.style | WS_VISIBLE | WS_CHILD;
    const UINT id = static_cast<UINT>(item.id);
    const char* text = item.text.c_str();
    switch (item.kind) {
    case AfxDialogItem::PushButton:
    case AfxDialogItem::DefPushButton:
    case AfxDialogItem::CheckBox:
    case AfxDialogItem::RadioButton:
    case AfxDialogItem::GroupBox: {
        // The table is indexed by the kind's offset from PushButton, so its entries must follow
        // the enumerators from PushButton to GroupBox.
        static const DWORD kinds[] = {BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON,
                                      BS_GROUPBOX};
        auto button = std::make_unique<CButton>();
        button->Create(text, style | kinds[item.kind - AfxDialogItem::PushButton], r, parent, id);
        return button;
    }
    case AfxDialogItem::Edit: {
        auto edit = std::make_unique<CEdit>();
        edit->Create(style, r, parent, id);
        return edit;
    }
    case AfxDialogItem::Slider: {
        auto slider = std::make_unique<CSliderCtrl>();
        slider->Create(style, r, parent, id);
        return slider;
    }
    case AfxDialogItem::Progress: {
        auto progress = std::make_unique<CProgressCtrl>();
        progress->Create(style, r, parent, id);
        return progress;
    }
    case AfxDialogItem::Static:
    case AfxDialogItem::Icon:
    case AfxDialogItem::Bitmap: {
        auto label = std::make_unique<CStatic>();
        label->Create(text, style, r, parent, id);
        if (item.kind == AfxDialogItem::Icon)
            label->SetIcon(AfxFindIcon(item.image));
        else if (item.kind == AfxDialogItem::Bitmap)
            label->SetBitmap(AfxFindBitmap(item.image));
        return label;
    }
    }
    // A kind outside these cases yields null, and AfxCreateDialogControls skips it.
    return nullptr;
}

} // namespace

void AfxRegisterDialogTemplate(UINT id, AfxDialogTemplate dialogTemplate)
{
    std::lock_guard lock(g_mutex);
    templates().insert_or_assign(id, std::move(dialogTemplate));
}

const AfxDialogTemplate* AfxFindDialogTemplate(UINT id)
{
    std::lock_guard lock(g_mutex);
    auto it = templates().find(id);
    return it == templates().end() ? nullptr : &it->second;
}

AfxDialogUnits AfxGetDialogUnits(const AfxDialogTemplate& dialogTemplate)
{
    const QFont font = templateFont(dialogTemplate);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    AfxDialogUnits du;
    // This is the average letter width rounded to the nearest pixel: an advance of 312 gives 312 /
    // 26 = 12, then (12 + 1) / 2 = 6.
    du.baseX = (width / 26 + 1) / 2;
    du.baseY = metrics.height();
    if (du.baseX <= 0 || du.baseY <= 0)
        du = AfxDialogUnits{};
    // Up to twice the face's own width; a layout whose texts would not fit even so keeps it.
    while (du.extraX < du.baseX * 16 && !staticTextsFit(dialogTemplate, font, du))
        ++du.extraX;
    // With baseX 6 the loop tries up to 96 steps, and reaching 96 means none of them fitted, so
    // extraX goes back to 0.
    if (du.extraX == du.baseX * 16)
        du.extraX = 0;
    return du;
}

void AfxCreateDialogControls(CWidgetWnd* parent, const AfxDialogTemplate& dialogTemplate,
                             std::vector<std::unique_ptr<CWidgetWnd>>& controls)
{
    QWidget* widget = parent ? parent->GetWidget() : nullptr;
    if (!widget)
        return;
    // The font is set on the dialog widget before the controls are made, so they inherit it from
    // their parent.
    widget->setFont(templateFont(dialogTemplate));
    const AfxDialogUnits du = AfxGetDialogUnits(dialogTemplate);
    widget->resize(du.X(dialogTemplate.cx), du.Y(dialogTemplate.cy));
    // AfxEndRadioGroup runs before the first item, before each non-radio item with WS_GROUP, and
    // after the last item; a radio button with WS_GROUP does not trigger it here.
    AfxEndRadioGroup(parent);
    for (const AfxDialogItem& item : dialogTemplate.items) {
        if ((item.style & WS_GROUP) && item.kind != AfxDialogItem::RadioButton)
            AfxEndRadioGroup(parent);
        if (auto control = createControl(item, parent, du))
            controls.push_back(std::move(control));
    }
    AfxEndRadioGroup(parent);
}
