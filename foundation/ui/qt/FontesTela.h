#pragma once
// The sales screen's display fonts, which it also lends to the payment
// dialogs: family and height in pixels.
inline constexpr const char* kFamiliaFonteTela = "Arial";
inline constexpr int kAlturaFonteGrande = 40;   // the first (large) display font
