#pragma once

#include <optional>
#include <string>

// Uniform type identifiers: the small table of types that files on the device carry, looked up by filename
// extension or MIME type, and the conformance between them.
inline const std::string kUTTagClassFilenameExtension = "public.filename-extension";
inline const std::string kUTTagClassMIMEType = "public.mime-type";

inline const std::string kUTTypeData = "public.data";
inline const std::string kUTTypeContent = "public.content";
inline const std::string kUTTypeImage = "public.image";
inline const std::string kUTTypeJPEG = "public.jpeg";
inline const std::string kUTTypePNG = "public.png";
inline const std::string kUTTypeGIF = "com.compuserve.gif";
inline const std::string kUTTypeTIFF = "public.tiff";
inline const std::string kUTTypePDF = "com.adobe.pdf";
inline const std::string kUTTypeText = "public.text";
inline const std::string kUTTypePlainText = "public.plain-text";

// The preferred type for a tag of the class ("jpg" of the filename-extension class gives "public.jpeg"; case does
// not matter). A tag the table does not know, or a known type that does not conform to `conformingToUTI` (when
// given), gives a dynamic "dyn." identifier that names the tag and never equals a declared type; so does an empty
// tag (a file name without extension). An empty tag class gives nothing, as the device answered NULL.
std::optional<std::string> UTTypeCreatePreferredIdentifierForTag(
    const std::string& tagClass, const std::string& tag, const char* conformingToUTI);

// Whether `uti` is `conformsToUTI` or one of its ancestors (public.jpeg conforms to public.image, public.data and
// public.content). Dynamic and unknown types conform only to themselves.
bool UTTypeConformsTo(const std::string& uti, const std::string& conformsToUTI);
bool UTTypeEqual(const std::string& first, const std::string& second);

// The preferred tag of the class for a declared type ("public.jpeg" gives "jpeg"); nothing for an unknown type.
std::optional<std::string> UTTypeCopyPreferredTagWithClass(const std::string& uti, const std::string& tagClass);
