/*
 * Keeps the keyboard settings of a text input as plain values, in enums with fixed numbers and a
 * base class that stores one of each. UITextView inherits it beside its scroll view base and
 * passes itself to the keyboard when editing starts. The setters here only store, so a change made
 * while the keyboard is up is announced to nobody from this class.
 */
#pragma once

// The device's numbering of the keyboard traits a text input carries. They choose what the simulated keyboard
// shows; none of them filters what is typed (a delegate does that).
enum class UIKeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
    Twitter = 9,
    WebSearch = 10,
};

// The values are written out so that adding a name cannot shift the numbers of the others.
enum class UIReturnKeyType {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
    EmergencyCall = 10,
};

enum class UITextAutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class UITextAutocorrectionType { Default = 0, No = 1, Yes = 2 };
enum class UIKeyboardAppearance { Default = 0, Dark = 1, Light = 2 };

// The traits shared by text fields and text views.
class UITextInputTraits {
public:
    UIKeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(UIKeyboardType type) { m_keyboardType = type; }
    UIReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(UIReturnKeyType type) { m_returnKeyType = type; }
    UITextAutocapitalizationType autocapitalizationType() const { return m_autocapitalizationType; }
    void setAutocapitalizationType(UITextAutocapitalizationType type) { m_autocapitalizationType = type; }
    UITextAutocorrectionType autocorrectionType() const { return m_autocorrectionType; }
    void setAutocorrectionType(UITextAutocorrectionType type) { m_autocorrectionType = type; }
    UIKeyboardAppearance keyboardAppearance() const { return m_keyboardAppearance; }
    void setKeyboardAppearance(UIKeyboardAppearance appearance) { m_keyboardAppearance = appearance; }
    bool enablesReturnKeyAutomatically() const { return m_enablesReturnKeyAutomatically; }
    void setEnablesReturnKeyAutomatically(bool value) { m_enablesReturnKeyAutomatically = value; }
    bool isSecureTextEntry() const { return m_secureTextEntry; }
    // Subclasses redraw.
    virtual void setSecureTextEntry(bool secure) { m_secureTextEntry = secure; }

protected:
    // Protected, as is the destructor, so the class serves only as a base and outside code cannot
    // delete an input through a pointer to its traits.
    UITextInputTraits() = default;
    virtual ~UITextInputTraits() = default;

private:
    UIKeyboardType m_keyboardType { UIKeyboardType::Default };
    UIReturnKeyType m_returnKeyType { UIReturnKeyType::Default };
    // The one trait whose starting value is not zero or false: Sentences is 2, and None would be
    // 0.
    UITextAutocapitalizationType m_autocapitalizationType { UITextAutocapitalizationType::Sentences };
    UITextAutocorrectionType m_autocorrectionType { UITextAutocorrectionType::Default };
    UIKeyboardAppearance m_keyboardAppearance { UIKeyboardAppearance::Default };
    bool m_enablesReturnKeyAutomatically { false };
    bool m_secureTextEntry { false };
};
