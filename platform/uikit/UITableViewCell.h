#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class UIImageView;
class UILabel;

// The device's numbers.
enum class UITableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class UITableViewCellAccessoryType {
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3,
    DetailButton = 4
};
enum class UITableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };

// One row of a table: a content view holding an image view and one or two labels laid out by the style, an
// accessory on the right, and backgrounds for the normal and the selected look. Labels and the image view stay
// hidden while they show nothing.
class UITableViewCell : public UIView {
    QV_OBJECT(UITableViewCell, UIView)
public:
    static constexpr CGFloat kDefaultHeight = 44;
    // Left margin of the content and of the separator line.
    static constexpr CGFloat kMargin = 15;

    UITableViewCell();
    UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);
    ~UITableViewCell() override;

    UITableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    const std::shared_ptr<UIView>& contentView() const { return m_contentView; }
    // Subclasses may answer none to have the cell laid out without them.
    virtual std::shared_ptr<UILabel> textLabel() const { return m_textLabel; }
    // None for the default style.
    virtual std::shared_ptr<UILabel> detailTextLabel() const { return m_detailTextLabel; }
    virtual std::shared_ptr<UIImageView> imageView() const { return m_imageView; }

    UITableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // A view of the caller's in place of the standard accessory.
    const std::shared_ptr<UIView>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<UIView> view);

    UITableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle style);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    const std::shared_ptr<UIView>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    // Shown while selected or highlighted (unless the selection style is None); a grey one by default.
    std::shared_ptr<UIView> selectedBackgroundView();
    void setSelectedBackgroundView(std::shared_ptr<UIView> view);

    // The thin line along the bottom; the table sets it up for each row.
    bool isSeparatorHidden() const { return m_separatorHidden; }
    void setSeparatorHidden(bool hidden);
    void setSeparatorColor(std::shared_ptr<UIColor> color);
    CGFloat separatorLeftInset() const { return m_separatorLeftInset; }
    void setSeparatorLeftInset(CGFloat inset);

    // Before a dequeued cell is handed out again: clears the selection and highlight.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    std::string description() const override;

private:
    void updateSelectionLook();
    std::shared_ptr<UIView> makeStandardAccessory() const;

    UITableViewCellStyle m_style { UITableViewCellStyle::Default };
    std::string m_reuseIdentifier;
    std::shared_ptr<UIView> m_contentView;
    std::shared_ptr<UILabel> m_textLabel;
    std::shared_ptr<UILabel> m_detailTextLabel;
    std::shared_ptr<UIImageView> m_imageView;
    std::shared_ptr<UIView> m_accessoryView;
    std::shared_ptr<UIView> m_standardAccessory;
    std::shared_ptr<UIView> m_backgroundView;
    std::shared_ptr<UIView> m_selectedBackgroundView;
    std::shared_ptr<UIView> m_separator;
    CGFloat m_separatorLeftInset { kMargin };
    UITableViewCellAccessoryType m_accessoryType { UITableViewCellAccessoryType::None };
    UITableViewCellSelectionStyle m_selectionStyle { UITableViewCellSelectionStyle::Default };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_separatorHidden { false };
};
