/*
 * Holds the exception's text, shows it to the user and turns exceptions into HRESULTs. The text of
 * a numbered exception is loaded by GetTexto, on which the buffer copy, the message box and what()
 * all rely. At a boundary, ExcecaoParaHResult rethrows the exception being handled to find its
 * type.
 */
#include "foundation/errors/ZTException.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "foundation/errors/ZTMensagem.h"
#include "foundation/text/Modulos.h"
#include "platform/win/MessageBox.h"
#include "platform/win/System.h"

namespace {

// The icon is a value within these bits, not a set of separate flags, so the whole mask is tested
// to see whether the caller chose one.
constexpr UINT kBitsIcone = MB_ICONHAND | MB_ICONQUESTION | MB_ICONEXCLAMATION | MB_ICONASTERISK;

}  // namespace

CZTException::CZTException(int32_t numero, int32_t modulo, int32_t erroSO)
    : m_numero(numero), m_modulo(modulo), m_erroSO(erroSO) {}

// A null text is kept as an empty one, since building a std::string from null is undefined.
CZTException::CZTException(const char* texto, int32_t modulo, int32_t erroSO)
    : m_numero(0), m_modulo(modulo), m_erroSO(erroSO), m_texto(texto ? texto : "") {}

CZTException::CZTException(const std::string& texto, int32_t modulo, int32_t erroSO)
    : m_numero(0), m_modulo(modulo), m_erroSO(erroSO), m_texto(texto) {}

CZTException::~CZTException() = default;

std::string CZTException::GetTexto() const {
    if (m_texto.empty() && !m_textoCarregado) {
        // Set before the load, so a load that fails or finds nothing is not tried again.
        m_textoCarregado = true;
        m_texto = CarregaMensagem(m_numero, m_modulo);
    }
    return m_texto;
}

BOOL CZTException::GetErrorMessage(char* buffer, UINT size, UINT* /*helpContext*/) const {
    const std::string texto = GetTexto();
    if (buffer && size > 0) {
        // Leaves one byte for the terminator: a buffer of 5 gets at most 4 characters.
        const size_t n = std::min<size_t>(texto.size(), size - 1);
        std::memcpy(buffer, texto.data(), n);
        buffer[n] = '\0';
        buffer[size - 1] = '\0';
    }
    return texto.empty() ? FALSE : TRUE;
}

int CZTException::ReportError(UINT tipo, UINT /*idMensagem*/) const {
    const std::string texto = MontaTextoErro(GetTexto(), m_numero, m_erroSO);
    if ((tipo & kBitsIcone) == 0) tipo |= MB_ICONEXCLAMATION;
    // The framework's main window has no counterpart here: the box has no owner.
    const std::string titulo = PegaNomeModulo(m_modulo);
    return MessageBoxA(nullptr, texto.c_str(), titulo.c_str(), tipo);
}

const char* CZTException::what() const noexcept {
    try {
        // Called for its effect of filling m_texto; the pointer returned belongs to this object
        // and lasts no longer than it.
        GetTexto();
    } catch (...) {
        // A failed load leaves the text as it was; what() itself never throws.
    }
    return m_texto.c_str();
}

CZTExceptionEx::CZTExceptionEx(HRESULT hr, int32_t numero1, int32_t numero2, std::string texto1,
                               std::string texto2, int32_t numero3)
    : m_hr(hr),
      m_numero1(numero1),
      m_numero2(numero2),
      m_texto1(std::move(texto1)),
      m_texto2(std::move(texto2)),
      m_numero3(numero3) {}

CZTExceptionEx::~CZTExceptionEx() = default;

HRESULT ExcecaoParaHResult() noexcept {
    const std::exception_ptr atual = std::current_exception();
    if (!atual) return ZT_E_NENHUMA_EXCECAO;
    // The order of the handlers matters: filesystem_error and bad_alloc derive from std::exception
    // and must come before it.
    try {
        std::rethrow_exception(atual);
    } catch (const CZTExceptionEx& e) {
        return e.GetHResult();
    } catch (const CZTException& e) {
        // Number 16055 becomes 0x80043EB7. Number 0 has its own code, as it would otherwise give a
        // bare 0x80040000.
        return e.GetNumero() == 0 ? ZT_E_EXCECAO_SEM_NUMERO : CodigoParaHResult(e.GetNumero());
    } catch (const std::filesystem::filesystem_error& e) {
        // The file exception of this platform: its errno as the Windows error it stands for.
        const int32_t erro = static_cast<int32_t>(Win32ErrorFromErrno(e.code().value()));
        return erro > 0 ? ErroSOParaHResult(erro) : erro;
    } catch (int32_t numero) {
        return numero;
    } catch (const std::bad_alloc&) {
        return ZT_E_BAD_ALLOC;
    } catch (const std::exception&) {
        return ZT_E_STD_EXCEPTION;
    } catch (...) {
        return ZT_E_DESCONHECIDA;
    }
}
