#pragma once

// Registers the text box and its outlined label.
void qvRegisterTextToolClasses();
