#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One command of a device script.
struct ScriptCommand {
    enum class Kind {
        TapText,
        TapPoint,
        Drag,
        Pinch,
        Rotate,
        Type,
        Wait,
        Screenshot,
        Dump,
        Expect,
        WaitText,
        WaitNotification,
        WaitIdle,
    };
    Kind kind { Kind::Wait };
    // The text of TapText, Type, Expect and WaitText; the file name of Screenshot and Dump; the notification name
    // of WaitNotification.
    std::string text;
    // TapPoint: x y. Drag: x1 y1 x2 y2 duration. Pinch: x y scale duration. Rotate: x y radians duration.
    // Wait: seconds. WaitText, WaitNotification, WaitIdle: the longest wait in seconds.
    std::vector<double> numbers;
    int line { 0 };
    std::string source;
};

struct ScriptError {
    int line { 0 };
    std::string source;
    std::string message;
    // "line 3: tap "Filtr": no visible view shows "Filtr""
    std::string describe() const;
};

// The plain-text script format: one command a line; blank lines and everything from a "#" outside quotes are
// ignored. Texts are double-quoted (a single word may go bare) with the escapes \" \\ \n \t and \b (Backspace).
//
//   tap "Filter"            tap X Y             drag X1 Y1 X2 Y2 [SECONDS]
//   pinch X Y SCALE [SECONDS]                   rotate X Y RADIANS [SECONDS]
//   type "text"             wait SECONDS        expect "text"
//   screenshot NAME         dump NAME           (NAME: letters, digits, ".", "_", "-")
//   wait-idle [SECONDS]                         until the device is idle: no render, save, animation, posted task
//                                               or pending timer (default 10 seconds)
//   wait-text "text" [SECONDS]                  until a visible view shows the text (default 10 seconds)
//   wait-notification NAME [SECONDS]            until the Darwin notification has been delivered to this process
//                                               (each line takes one delivery since the script started)
class DeviceScript {
public:
    static constexpr double kDefaultGestureSeconds = 0.25;
    static constexpr double kDefaultWaitSeconds = 10;
    static constexpr double kMaximumSeconds = 3600;

    struct Parsed {
        std::vector<ScriptCommand> commands;
        // The first bad line; when set, `commands` holds the lines before it.
        std::optional<ScriptError> error;
    };
    static Parsed parse(std::string_view script);
    // Nothing for a blank or comment line; an error message for a bad one.
    static std::optional<ScriptCommand> parseLine(std::string_view line, int number, std::string* error);
};

} // namespace qv
