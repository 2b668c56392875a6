#pragma once
// Qt-free logic of the suite's value edits (CZTEditValor, CZTEditValorEx):
// the value, its decimals, the option and mode of the field and the text the
// field shows. The Qt edits in CorvelEdit.h wrap it.
#include <array>
#include <cstdint>
#include <string>

class CZTEditValorLogica {
public:
    // `escala`: implied decimals of the value held: 4 for money
    // (CZTEditValor), 8 for 8-decimal values (CZTEditValorEx).
    explicit CZTEditValorLogica(int escala = 4);
    virtual ~CZTEditValorLogica() = default;

    int GetEscala() const { return m_escala; }

    // Decimals shown and typed (0 up to the scale; others are clamped). The
    // value is kept; the text shows it truncated to these decimals.
    void SetCasasDecimais(int casas);
    int GetCasasDecimais() const { return m_casas; }

    // The value in units of the scale (10000 = 1 for money, 100000000 = 1 for
    // 8 decimals). A negative value becomes 0 unless negatives are allowed.
    void SetValor(int64_t valor);
    int64_t GetValor() const { return m_valor; }

    // The field's option (three flags): [0] a percentage may be entered
    // (the mode below may switch to it), [1] negative values are allowed,
    // [2] an empty field reads as 0 without showing "0,00". Default (0, 0, 0).
    void SetOpcao(int percentual, int negativo, int vazioZero);
    std::array<int, 3> GetOpcao() const { return m_opcao; }
    // The field's mode (three flags): [0] the value is a percentage (only
    // when option [0] allows it), [1] the percentage sign is shown after the
    // value, [2] reserved, kept as given. Default (0, 0, 0).
    void SetModo(int percentual, int simbolo, int reservado);
    std::array<int, 3> GetModo() const { return m_modo; }
    // True when the value is a percentage.
    bool EmModoPercentual() const { return m_opcao[0] != 0 && m_modo[0] != 0; }

    // The text shown: decimal comma, "." between thousands, the decimals of
    // the field (truncated), "-" before a negative value, " %" after a
    // percentage when the mode shows the sign. CP1252 (plain ASCII here).
    std::string GetTexto() const;
    // Reads what the operator typed, as LeTexto does. False, with the value
    // unchanged, for a text LeTexto refuses or a negative value the option
    // does not allow.
    bool SetTexto(const std::string& texto);

    // The one reading of a typed value in every value edit of the till:
    // Brazilian grouping as written ("1.000" is one thousand, "2.500.000,50"),
    // "," the decimal comma with at most `casas` decimals, an optional leading
    // "-", spaces and a trailing "%". An empty text is 0. Anything else ("1.0.0",
    // "1,234" in a field of 2 decimals, "abc", a value too large for 64 bits of
    // the scale) is refused: no other amount is ever taken in its place.
    static bool LeTexto(const std::string& texto, int escala, int casas, int64_t& valor);
    // The refusal of a text LeTexto does not read: an error box naming the
    // text and the expected form.
    static void MostraValorInvalido(const std::string& texto, int casas);
    // The text of `valor` (units of `escala`) with `casas` decimals, truncated.
    static std::string FormataTexto(int64_t valor, int escala, int casas);

protected:
    // Called after every change of value, decimals, option or mode, so the
    // window shows the new text. The logic alone does nothing.
    virtual void Atualizado() {}

private:
    int m_escala;
    int m_casas = 2;
    int64_t m_valor = 0;
    std::array<int, 3> m_opcao{};
    std::array<int, 3> m_modo{};
};
