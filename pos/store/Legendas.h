#pragma once
// The texts the till repeats on many screens and boxes, named once.

// The caption of the till's message boxes and windows.
inline constexpr const char* kLegendaDuplano = "Tovra ECF - Duplano";
// The sales screen's message line while no sale is open.
inline constexpr const char* kTextoCaixaLivre = "* * * * *  Caixa Livre  * * * * *";
