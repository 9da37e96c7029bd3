/*
 * Attaches a file path to an image as an associated object and derives a short name from it. One
 * function boxes the string, another unboxes it, and the name is trimmed from the result.
 */
#include "platform/graphics/UIImage+SourceFile.h"

#include "platform/foundation/NSString.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCAssociation.h"

namespace {

// Only its address matters, as the key both accessors share; the value is not read.
const char kSourcePathKey = 0;

class SourcePath : public NSObject {
public:
    explicit SourcePath(std::string path)
        : path(std::move(path))
    {
    }
    const std::string path;
};

} // namespace

void qvSetImageSourcePath(const std::shared_ptr<UIImage>& image, std::string devicePath)
{
    if (!image)
        return;
    // An empty path stores null, which reads back as an empty string.
    objc_setAssociatedObject(image.get(), &kSourcePathKey,
        devicePath.empty() ? nullptr : std::make_shared<SourcePath>(std::move(devicePath)),
        objc_AssociationPolicy::RetainNonatomic);
}

std::string qvImageSourcePath(const std::shared_ptr<UIImage>& image)
{
    auto holder = std::dynamic_pointer_cast<SourcePath>(objc_getAssociatedObject(image.get(), &kSourcePathKey));
    return holder ? holder->path : std::string {};
}

std::string qvImageSourceName(const std::shared_ptr<UIImage>& image)
{
    std::string name = qv::stringByDeletingPathExtension(qv::lastPathComponent(qvImageSourcePath(image)));
    // At most one suffix comes off, and a name that is nothing but the suffix stays whole.
    for (const char* suffix : { "@2x", "@3x" })
        if (name.size() > 3 && name.ends_with(suffix)) {
            name.resize(name.size() - 3);
            break;
        }
    return name;
}
