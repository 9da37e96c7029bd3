#pragma once

#include "platform/graphics/CGAffineTransform.h"
#include "platform/imaging/CIImage.h"
#include "platform/imaging/CIVector.h"
#include "platform/runtime/NSObject.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

inline constexpr const char kCIInputImageKey[] = "inputImage";
inline constexpr const char kCIOutputImageKey[] = "outputImage";
inline constexpr const char kCIInputRadiusKey[] = "inputRadius";
inline constexpr const char kCIInputIntensityKey[] = "inputIntensity";
inline constexpr const char kCIInputCenterKey[] = "inputCenter";
inline constexpr const char kCIInputAngleKey[] = "inputAngle";
inline constexpr const char kCIInputScaleKey[] = "inputScale";
inline constexpr const char kCIInputSaturationKey[] = "inputSaturation";
inline constexpr const char kCIInputBrightnessKey[] = "inputBrightness";
inline constexpr const char kCIInputContrastKey[] = "inputContrast";
inline constexpr const char kCIInputEVKey[] = "inputEV";
inline constexpr const char kCIInputTransformKey[] = "inputTransform";

namespace qv {
struct FilterDefinition;
}

// A named filter with its inputs. The output is a recipe built from the inputs as they are when it is asked for.
// Inputs never set read as their defaults, and so do values of the wrong type or non-finite numbers.
class CIFilter : public NSObject {
    QV_OBJECT(CIFilter, NSObject)
public:
    // A number, a vector (points, curve points), an image, or a transform (the device's NSValue).
    using Value
        = std::variant<std::monostate, double, std::shared_ptr<CIVector>, std::shared_ptr<CIImage>, CGAffineTransform>;

    // Nullptr for a name the engine does not know.
    static std::shared_ptr<CIFilter> filterWithName(const std::string& name);
    static std::shared_ptr<CIFilter> filterWithName(
        const std::string& name, const std::vector<std::pair<std::string, Value>>& keysAndValues);
    static std::vector<std::string> filterNames();

    explicit CIFilter(const qv::FilterDefinition& definition);

    const std::string& name() const;
    // Every input but the image back to its default.
    void setDefaults();
    // Keys that are not inputs of the filter are ignored.
    void setValue(const Value& value, const std::string& key);
    // "outputImage" answers the output; unknown keys answer nothing.
    Value valueForKey(const std::string& key) const;
    std::vector<std::string> inputKeys() const;
    std::vector<std::string> outputKeys() const { return { kCIOutputImageKey }; }
    // Input key -> default value.
    std::map<std::string, Value> attributes() const;
    // Nullptr without an input image.
    std::shared_ptr<CIImage> outputImage() const;

private:
    const qv::FilterDefinition* m_definition { nullptr };
    std::map<std::string, Value> m_values;
};
