/*
 * Runs a two-column picker view, faces in column 0 and point sizes in column 1, and turns the two
 * selected rows into a font. The picker view asks for counts, sizes and row views through a
 * Forwarder that passes each question to this view. Setup has a fixed order: the picker view is
 * wired up, the two lists are loaded, and then the default font is selected, because setFont looks
 * its rows up in those lists. A selection travels back through pickerViewDidSelectRow to a weakly
 * held delegate.
 */
#include "editor/views/QVFontPickerView.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const CGFloat kQVFontPickerViewConstantFontSize = 14.0;

namespace {

constexpr const char* kDefaultFontName = "HiraKakuProN-W3";

} // namespace

// Forwards the picker's questions to its owner, and answers nothing once the owner is gone.
class QVFontPickerView::Forwarder : public QVPickerViewDataSource, public QVPickerViewDelegate {
public:
    // The pointer back is raw because the owner holds the forwarder through a shared_ptr; a shared
    // pointer here would form a cycle and keep both alive.
    explicit Forwarder(QVFontPickerView* owner)
        : m_owner(owner)
    {
    }
    // Called from the owner's destructor. pickerView() hands out shared pointers, so the picker
    // view can outlive its owner and would otherwise call into a destroyed object.
    void detach() { m_owner = nullptr; }

    int64_t numberOfComponentsInPickerView(QVPickerView& pickerView) override
    {
        return m_owner ? m_owner->numberOfComponentsInPickerView(pickerView) : 0;
    }
    int64_t pickerViewNumberOfRowsInComponent(QVPickerView& pickerView, int64_t component) override
    {
        return m_owner ? m_owner->pickerViewNumberOfRowsInComponent(pickerView, component) : 0;
    }
    std::optional<CGFloat> pickerViewRowHeightForComponent(QVPickerView& pickerView, int64_t component) override
    {
        return m_owner ? m_owner->pickerViewRowHeightForComponent(pickerView, component) : std::nullopt;
    }
    std::optional<CGFloat> pickerViewWidthForComponent(QVPickerView& pickerView, int64_t component) override
    {
        return m_owner ? m_owner->pickerViewWidthForComponent(pickerView, component) : std::nullopt;
    }
    std::shared_ptr<UIView> pickerViewViewForRow(
        QVPickerView& pickerView, int64_t row, int64_t component, const std::shared_ptr<UIView>& reusingView) override
    {
        return m_owner ? m_owner->pickerViewViewForRow(pickerView, row, component, reusingView) : nullptr;
    }
    void pickerViewDidSelectRow(QVPickerView& pickerView, int64_t row, int64_t component) override
    {
        if (m_owner)
            m_owner->pickerViewDidSelectRow(pickerView, row, component);
    }

private:
    QVFontPickerView* m_owner { nullptr };
};

// Each face is made at the one constant size so that setFont can compare fonts directly. Names
// that yield no font are skipped, so the list holds no null entries, and it is sorted by font name
// across families.
std::vector<std::shared_ptr<UIFont>> QVFontPickerView::allFontList()
{
    std::vector<std::shared_ptr<UIFont>> fonts;
    for (const auto& family : UIFont::familyNames()) {
        for (const auto& name : UIFont::fontNamesForFamilyName(family)) {
            if (auto font = UIFont::fontWithName(name, kQVFontPickerViewConstantFontSize))
                fonts.push_back(std::move(font));
        }
    }
    std::stable_sort(
        fonts.begin(), fonts.end(), [](const auto& a, const auto& b) { return a->fontName() < b->fontName(); });
    return fonts;
}

// Ascending order matters: setFont takes the first size that is not below the wanted one.
std::vector<double> QVFontPickerView::defaultSizes() { return { 8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 38, 44, 50 }; }

std::shared_ptr<UIFont> QVFontPickerView::defaultFont()
{
    // The preferred face is not installed everywhere; the system face at the same size keeps a real default.
    if (auto font = UIFont::fontWithName(kDefaultFontName, kQVFontPickerViewConstantFontSize))
        return font;
    return UIFont::systemFontOfSize(kQVFontPickerViewConstantFontSize);
}

std::shared_ptr<QVFontPickerView> QVFontPickerView::create(CGRect frame)
{
    auto picker = std::make_shared<QVFontPickerView>(frame);
    picker->initFontPicker();
    return picker;
}

QVFontPickerView::QVFontPickerView()
    : QVFontPickerView(CGRectZero)
{
}

QVFontPickerView::QVFontPickerView(CGRect frame)
    : UIView(frame)
{
    setClipsToBounds(true);
    m_forwarder = std::make_shared<Forwarder>(this);
    // Created in the constructor because the other methods use it without a null check, even on a
    // bare picker that never went through create().
    m_pickerView = QVPickerView::create(bounds());
    m_textColor = UIColor::blackColor();
}

QVFontPickerView::~QVFontPickerView()
{
    if (m_forwarder)
        m_forwarder->detach();
}

void QVFontPickerView::initFontPicker()
{
    const CGRect b = bounds();
    m_pickerView->setFrame(b);
    m_pickerView->setCenter(CGPointMake(b.size.width / 2, b.size.height / 2));
    m_pickerView->setBackgroundColor(UIColor::clearColor());
    // Wired before the lists are loaded, so that the reloads they trigger can reach this view's
    // row counts.
    m_pickerView->setDataSource(m_forwarder);
    m_pickerView->setDelegate(m_forwarder);
    addSubview(m_pickerView);

    setFontList(allFontList());
    setFontSizes(defaultSizes());
    setFont(defaultFont());
    setForegroundColor(UIColor::colorWithWhite(1.0, 0.8));
    m_textColor = UIColor::blackColor();
}

void QVFontPickerView::setFontList(std::vector<std::shared_ptr<UIFont>> fontList)
{
    // Fonts compare by pointer here, so a list of newly made but equal fonts counts as a change
    // and reloads the column.
    if (fontList == m_fontList)
        return;
    m_fontList = std::move(fontList);
    m_pickerView->reloadComponent(0);
}

void QVFontPickerView::setFontSizes(std::vector<double> fontSizes)
{
    if (fontSizes == m_fontSizes)
        return;
    m_fontSizes = std::move(fontSizes);
    m_pickerView->reloadComponent(1);
}

void QVFontPickerView::setFont(const std::shared_ptr<UIFont>& font)
{
    // Row 0 is the fallback for a null font and for a face that is not in the list.
    int64_t fontRow = 0;
    if (font) {
        // The list is built at this size, so a 20-point font has to be brought to it before it can
        // equal its own entry.
        const auto font14 = font->fontWithSize(kQVFontPickerViewConstantFontSize);
        const auto it = std::find_if(m_fontList.begin(), m_fontList.end(),
            [&](const auto& candidate) { return candidate && candidate->isEqual(font14); });
        if (it != m_fontList.end())
            fontRow = it - m_fontList.begin();
    }
    // Picks the first size at or above the font's, or the last row if there is none. With the
    // default sizes, 15 selects 16 in row 4, 60 selects 50 in row 12, and a null font counts as 0
    // and selects row 0.
    int64_t sizeRow = 0;
    if (!m_fontSizes.empty()) {
        const double pointSize = font ? font->pointSize() : 0;
        // The cast matches the one in font(), so a font made there finds its own row again.
        // Compared as a double, 10.1 would fall just below its float value and the next larger
        // size would be chosen.
        const auto it = std::find_if(
            m_fontSizes.begin(), m_fontSizes.end(), [&](double size) { return static_cast<float>(size) >= pointSize; });
        sizeRow = it != m_fontSizes.end() ? it - m_fontSizes.begin() : static_cast<int64_t>(m_fontSizes.size()) - 1;
    }
    m_pickerView->selectRow(fontRow, 0, false);
    m_pickerView->selectRow(sizeRow, 1, false);
}

// The font is worked out from the two selected rows on each call and nothing is cached, so it
// follows the drums directly.
std::shared_ptr<UIFont> QVFontPickerView::font()
{
    if (m_fontList.empty() || m_fontSizes.empty())
        return nullptr;
    const int64_t fontRow = m_pickerView->selectedRowInComponent(0);
    const int64_t sizeRow = m_pickerView->selectedRowInComponent(1);
    // The drums keep their rows in range; a list swapped without a reload must still not be read past its end.
    if (fontRow < 0 || fontRow >= static_cast<int64_t>(m_fontList.size()) || sizeRow < 0
        || sizeRow >= static_cast<int64_t>(m_fontSizes.size()))
        return nullptr;
    const auto& face = m_fontList[static_cast<size_t>(fontRow)];
    return face ? face->fontWithSize(static_cast<float>(m_fontSizes[static_cast<size_t>(sizeRow)])) : nullptr;
}

// Stores the flag and asks for a layout. The effect comes from pickerViewWidthForComponent, which
// reads the flag when the picker view asks for widths.
void QVFontPickerView::setSizeComponentHidden(bool hidden)
{
    m_sizeComponentHidden = hidden;
    m_pickerView->setNeedsLayout();
}

std::shared_ptr<UIColor> QVFontPickerView::foregroundColor() const { return m_pickerView->foregroundColor(); }

void QVFontPickerView::setForegroundColor(std::shared_ptr<UIColor> color)
{
    m_pickerView->setForegroundColor(std::move(color));
}

int64_t QVFontPickerView::numberOfComponentsInPickerView(QVPickerView&) { return 2; }

int64_t QVFontPickerView::pickerViewNumberOfRowsInComponent(QVPickerView&, int64_t component)
{
    if (component == 0)
        return static_cast<int64_t>(m_fontList.size());
    if (component == 1)
        return static_cast<int64_t>(m_fontSizes.size());
    return 0;
}

std::optional<CGFloat> QVFontPickerView::pickerViewRowHeightForComponent(QVPickerView&, int64_t)
{
    // A quarter of the view's height, so four rows fill it: 200 high gives rows of 50.
    return bounds().size.height * 0.25;
}

std::optional<CGFloat> QVFontPickerView::pickerViewWidthForComponent(QVPickerView&, int64_t component)
{
    // A view 300 wide is split into about 240 for faces and 60 for sizes. With the size column
    // hidden the faces take all 300 and the sizes 0.
    const CGFloat ratio = m_sizeComponentHidden ? 1.0 : 0.8;
    const CGFloat width = bounds().size.width;
    if (component == 0)
        return width * ratio;
    if (component == 1)
        return width * (1 - ratio);
    return 0;
}

std::shared_ptr<UIView> QVFontPickerView::pickerViewViewForRow(
    QVPickerView& pickerView, int64_t row, int64_t component, const std::shared_ptr<UIView>& reusingView)
{
    // A reused label only has its font and text set again; its frame, alignment and colour stay as
    // they were when it was made. Anything that is not a label is ignored and a new one is
    // created.
    auto label = std::dynamic_pointer_cast<UILabel>(reusingView);
    if (!label) {
        const CGFloat columnWidth = pickerViewWidthForComponent(pickerView, component).value_or(0);
        const CGFloat rowHeight = pickerViewRowHeightForComponent(pickerView, component).value_or(0);
        // Leaves 10 points free on either side, so a 240-point column holds a 220-point label. The
        // clamp covers a hidden column, whose width of 0 would otherwise give -20.
        label = std::make_shared<UILabel>(CGRectMake(10, 0, std::max<CGFloat>(0, columnWidth - 20), rowHeight));
        label->setBackgroundColor(UIColor::clearColor());
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
        label->setTextAlignment(NSTextAlignment::Center);
        label->setTextColor(m_textColor);
    }
    // A row outside its list matches neither branch, and the label is returned without new text.
    if (component == 1 && row >= 0 && row < static_cast<int64_t>(m_fontSizes.size())) {
        label->setFont(UIFont::systemFontOfSize(kQVFontPickerViewConstantFontSize));
        char text[32];
        // %g drops trailing zeros, so 14 shows as "14" and 10.5 as "10.5".
        std::snprintf(text, sizeof text, "%g", m_fontSizes[static_cast<size_t>(row)]);
        label->setText(text);
    } else if (component == 0 && row >= 0 && row < static_cast<int64_t>(m_fontList.size())) {
        const auto& face = m_fontList[static_cast<size_t>(row)];
        // A null face keeps the label's present font, and its text is empty unless a sample text
        // is set.
        if (face)
            label->setFont(face);
        label->setText(!m_text.empty() ? m_text : (face ? face->fontName() : std::string()));
    }
    return label;
}

// The row and column are ignored because font() reads both drums, so a move in either one reports
// the complete font. The delegate receives null if either list is empty.
void QVFontPickerView::pickerViewDidSelectRow(QVPickerView&, int64_t, int64_t)
{
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->fontPickerViewDidSelectFont(*this, font());
}
