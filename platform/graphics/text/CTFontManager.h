#pragma once

#include <string>
#include <vector>

// Registration of font files for the running process, the stand-in for the device's font manager. Paths are device
// paths. Only the process scope exists here; a registered face is found by UIFont and drawn by the text layout.
enum class CTFontManagerScope { None = 0, Process = 1, Persistent = 2, Session = 3 };

// False with a description in `error` for a path outside the device root, a missing file, a file that holds no
// font, a file already registered, a face whose PostScript name is taken, or another scope than Process.
bool CTFontManagerRegisterFontsForURL(const std::string& path, CTFontManagerScope scope, std::string* error = nullptr);
// False with a description for a file that is not registered. The file's faces leave every lookup.
bool CTFontManagerUnregisterFontsForURL(
    const std::string& path, CTFontManagerScope scope, std::string* error = nullptr);

// Every path is tried; true only when all succeeded. `errors` receives one description per failed path.
bool CTFontManagerRegisterFontsForURLs(
    const std::vector<std::string>& paths, CTFontManagerScope scope, std::vector<std::string>* errors = nullptr);
bool CTFontManagerUnregisterFontsForURLs(
    const std::vector<std::string>& paths, CTFontManagerScope scope, std::vector<std::string>* errors = nullptr);
