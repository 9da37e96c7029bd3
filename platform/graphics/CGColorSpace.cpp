/*
 * Hands out one shared space object per model and tells how many colour channels a model has. The
 * getters at the end accept a null space and answer Unknown or 0 for it.
 */
#include "platform/graphics/CGColorSpace.h"

size_t CGColorSpace::numberOfComponents() const
{
    switch (m_model) {
    case CGColorSpaceModel::Monochrome:
        return 1;
    case CGColorSpaceModel::RGB:
        return 3;
    // CGColorCreate() relies on this zero to refuse spaces that have no channels, such as the
    // pattern space.
    default:
        return 0;
    }
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB()
{
    // Built on the first call, and C++ runs that initialisation once even when threads race. Later
    // calls return the same object.
    static const auto space = std::make_shared<const CGColorSpace>(CGColorSpaceModel::RGB);
    return space;
}

CGColorSpaceRef CGColorSpaceCreateDeviceGray()
{
    static const auto space = std::make_shared<const CGColorSpace>(CGColorSpaceModel::Monochrome);
    return space;
}

CGColorSpaceRef CGColorSpaceCreatePattern(const CGColorSpaceRef&)
{
    static const auto space = std::make_shared<const CGColorSpace>(CGColorSpaceModel::Pattern);
    return space;
}

CGColorSpaceModel CGColorSpaceGetModel(const CGColorSpaceRef& space)
{
    return space ? space->model() : CGColorSpaceModel::Unknown;
}

size_t CGColorSpaceGetNumberOfComponents(const CGColorSpaceRef& space)
{
    return space ? space->numberOfComponents() : 0;
}
