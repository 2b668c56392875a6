#pragma once
// The foundation's exception and the failure codes that travel as HRESULTs.
//
// CZTException is thrown by value and caught by const reference:
//     throw CZTException(16055, 12, 0);
//     catch (const CZTException& e) { return CodigoParaHResult(e.GetNumero()); }
// No exception may leave an exported function, a server method or a bridge
// entry: those boundaries catch everything and answer with ExcecaoParaHResult().
#include <cstdint>
#include <exception>
#include <string>

#include "platform/win/WinTypes.h"

// HRESULTs of the library beyond the two conventions below.
constexpr HRESULT ZT_E_NENHUMA_EXCECAO = MakeHResult(0x8004EA60u);      // nothing was mapped
constexpr HRESULT ZT_E_EXCECAO_SEM_NUMERO = MakeHResult(0x8004EA61u);   // CZTException with number 0
constexpr HRESULT ZT_E_FRAMEWORK_MEMORIA = MakeHResult(0x8004EA62u);    // framework out of memory
constexpr HRESULT ZT_E_FRAMEWORK_OUTRA = MakeHResult(0x8004EA63u);      // other framework exception
constexpr HRESULT ZT_E_BAD_ALLOC = MakeHResult(0x8004EA64u);            // standard allocation failure
constexpr HRESULT ZT_E_STD_EXCEPTION = MakeHResult(0x8004EA65u);        // other standard exception
constexpr HRESULT ZT_E_DESCONHECIDA = MakeHResult(0x8004EA66u);         // anything else

// A message number n of the library as an HRESULT: 0x80040000 | n. The numbers
// of the record files are all below 65536, so the result is always a failure.
constexpr HRESULT CodigoParaHResult(int32_t numero) {
    return static_cast<HRESULT>(0x80040000u | static_cast<uint32_t>(numero));
}

// A Windows error e > 0 as an HRESULT: 0x80070000 | (e & 0xFFFF); e <= 0 is
// passed unchanged (0 stays success, an HRESULT stays itself).
constexpr HRESULT ErroSOParaHResult(int32_t erro) {
    if (erro <= 0) return erro;
    return static_cast<HRESULT>(0x80070000u | (static_cast<uint32_t>(erro) & 0xFFFFu));
}

class CZTException : public std::exception {
public:
    // A numbered message of a module's message file; the text is loaded when first asked for.
    CZTException(int32_t numero, int32_t modulo, int32_t erroSO);
    // A failure that carries its own text (message number 0).
    CZTException(const char* texto, int32_t modulo, int32_t erroSO);
    CZTException(const std::string& texto, int32_t modulo, int32_t erroSO);
    ~CZTException() override;

    CZTException(const CZTException&) = default;
    CZTException& operator=(const CZTException&) = default;

    int32_t GetNumero() const { return m_numero; }
    int32_t GetModulo() const { return m_modulo; }
    int32_t GetErroSO() const { return m_erroSO; }

    // The message text; for a numbered exception it is read from the module's
    // message file (CarregaMensagem) on the first call and kept.
    virtual std::string GetTexto() const;

    // Copies at most size - 1 characters of the text and always ends the buffer
    // with a NUL at size - 1; the help context is left alone. TRUE when the text
    // is not empty.
    virtual BOOL GetErrorMessage(char* buffer, UINT size, UINT* helpContext = nullptr) const;

    // Shows the failure in a message box (module title as caption, the system's
    // text for the OS error on a second line, an exclamation icon when the type
    // has none) and returns the box's answer. idMensagem is not used.
    virtual int ReportError(UINT tipo = MB_OK, UINT idMensagem = 0) const;

    // The text, for logs and generic handlers.
    const char* what() const noexcept override;

private:
    int32_t m_numero = 0;
    int32_t m_modulo = 0;
    int32_t m_erroSO = 0;
    mutable std::string m_texto;
    // The message file is read once: a missing file is reported once, not at every GetTexto.
    mutable bool m_textoCarregado = false;
};

// A second exception kind, thrown and caught by value, that carries its own HRESULT.
class CZTExceptionEx {
public:
    CZTExceptionEx(HRESULT hr, int32_t numero1, int32_t numero2, std::string texto1, std::string texto2,
                   int32_t numero3);
    virtual ~CZTExceptionEx();

    HRESULT GetHResult() const { return m_hr; }
    int32_t GetNumero1() const { return m_numero1; }
    int32_t GetNumero2() const { return m_numero2; }
    const std::string& GetTexto1() const { return m_texto1; }
    const std::string& GetTexto2() const { return m_texto2; }
    int32_t GetNumero3() const { return m_numero3; }

private:
    HRESULT m_hr;
    int32_t m_numero1;
    int32_t m_numero2;
    std::string m_texto1;
    std::string m_texto2;
    int32_t m_numero3;
};

// Maps the exception being handled to an HRESULT. Call it only inside a
// catch (...) block; outside one it answers ZT_E_NENHUMA_EXCECAO.
//   CZTExceptionEx           -> its HRESULT
//   CZTException             -> 0x80040000 | number, or ZT_E_EXCECAO_SEM_NUMERO for number 0
//   filesystem_error         -> the Windows error of its errno as 0x80070000 | e
//   a thrown int32_t         -> that number
//   std::bad_alloc           -> ZT_E_BAD_ALLOC
//   other std::exception     -> ZT_E_STD_EXCEPTION
//   anything else            -> ZT_E_DESCONHECIDA
HRESULT ExcecaoParaHResult() noexcept;
