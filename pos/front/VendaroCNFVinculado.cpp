// The promissory note reprint (dialog 120): a date and a coupon number handed
// to the sales screen's promissory-note printing.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "foundation/dates/Relogio.h"
#include "pos/front/VendaroConsultas.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"

namespace {

// The coupon number as the edit holds it: a signed decimal, 0 when empty or
// not a number.
int32_t LeNumero(const std::string& texto) {
    // Leading blanks are skipped by hand so that an empty or blank text is answered with 0 before
    // any conversion.
    size_t i = 0;
    while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
    if (i == texto.size()) return 0;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* fim = nullptr;
    const long long n = std::strtoll(texto.c_str() + i, &fim, 10);
    if (errno != 0 || fim == texto.c_str() + i) return 0;
    while (*fim && std::isspace(static_cast<unsigned char>(*fim))) ++fim;
    // Trailing blanks are accepted but nothing else is: "12 " gives 12 and "12a" gives 0.
    if (*fim) return 0;
    // A value such as 3000000000 fits strtoll's result but not 32 bits; it becomes 0 rather than
    // being cut to another number.
    if (n > INT32_MAX || n < INT32_MIN) return 0;
    return static_cast<int32_t>(n);
}

}  // namespace

// Keeps the screen's address for the other handlers, which do nothing until this has run. OK
// starts disabled because no number has been typed yet.
void CVendaroCNFVinculado::OnInitDialog(ITelaDialogo& tela) {
    m_tela = &tela;
    tela.SetTipoData(ctlcnf::Data, 0);
    tela.SetData(ctlcnf::Data, PegaDMAHoje());
    tela.Habilita(IDOK, false);
}

// Zero, negative and unreadable numbers disable OK again.
void CVendaroCNFVinculado::OnAlteraNumero() {
    if (!m_tela) return;
    m_numero = LeNumero(m_tela->GetTexto(ctlcnf::Numero));
    m_tela->Habilita(IDOK, m_numero > 0);
}

void CVendaroCNFVinculado::OnSaiData() {
    if (!m_tela) return;
    const WORD hoje = PegaDMAHoje();
    // Today itself is accepted; only a later date is replaced, with the focus brought back to it.
    if (m_tela->GetData(ctlcnf::Data) > hoje) {
        ExibeMensagem(kTextoDataMaior, 2000);
        m_tela->SetData(ctlcnf::Data, hoje);
        m_tela->Foca(ctlcnf::Data);
    }
}

void CVendaroCNFVinculado::OnOK() {
    if (!m_tela) return;
    // The number is read again from the edit, so OK does not depend on the last change event
    // having arrived.
    m_numero = LeNumero(m_tela->GetTexto(ctlcnf::Numero));
    if (m_numero <= 0) return;   // OK is disabled then
    const WORD dia = m_tela->GetData(ctlcnf::Data);
    if (m_documento && m_documento->GetFormView()) {
        CVendaroFormViewLogica& tela = *m_documento->GetFormView();
        tela.Vizinhos().ImprimeNotaPromissoria(tela, m_documento->AppInfo().GetControle().iPonteiroECF, dia,
                                               m_numero);
    }
    m_tela->Fecha(IDOK);
}
