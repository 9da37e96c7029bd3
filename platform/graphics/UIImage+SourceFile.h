#pragma once

#include <memory>
#include <string>

class UIImage;

// The device path an image was loaded from, kept with the image so tools that look for what a screen shows (the
// device driver) can name an image-only button by its file. Empty when the image was not loaded from a file.
void qvSetImageSourcePath(const std::shared_ptr<UIImage>& image, std::string devicePath);
std::string qvImageSourcePath(const std::shared_ptr<UIImage>& image);
// The file name without folder, extension and scale suffix ("/x/Crop@2x.png" -> "Crop"); empty without a path.
std::string qvImageSourceName(const std::shared_ptr<UIImage>& image);
