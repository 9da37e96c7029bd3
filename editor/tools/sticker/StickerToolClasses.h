#pragma once

// Registers the sticker views and the circle view they carry as handles.
void qvRegisterStickerToolClasses();
