/*
 * Gives the sales screen plain answers where a fuller neighbour is not attached. The TEF check
 * goes from the cheapest question to the dearest and warns the operator only when the manager does
 * not answer. A cancellation goes to the printer first and to the store afterwards, working on the
 * screen's own sale. The menu handlers only refuse while the screen is blocked, and the program
 * digest is the MD5 of the running executable.
 */
#include "pos/front/VendaroVizinhosPadrao.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"

bool CVendaroVizinhosPadrao::VerificaTEFPendente() {
    // Without application data the module counts as 0, which ends the check with true.
    const char modulo = m_appInfo ? static_cast<char>(m_appInfo->GetControle().cModuloTEF) : 0;
    if (modulo == 0) return true;
    // A missing or non-numeric QtdTEF reads as 0, so the manager is not asked.
    if (std::atoi(GetProfileStringA("Cupom", "QtdTEF", "0").c_str()) == 0) return true;
    if (OnVerificaGP_TEF_Ativo(modulo)) return true;
    MessageBoxA(nullptr, "O Gerenciador Padrão não está ativo!", "Tovra ECF - Duplano", MB_OK | MB_ICONWARNING);
    return false;
}

bool CVendaroVizinhosPadrao::CancelaCupomFiscal(CVendaroFormViewLogica& tela) {
    // The printer decides: if it refuses, neither the items nor the store have been touched.
    if (!CancelaCupom()) return false;
    for (REG_DPL_CX_CI& item : tela.Itens()) item.cCancelado = 1;
    // The items are marked in the screen's own list, but the header is a copy, so status 1 goes to
    // the store and not to the screen's header.
    REG_DPL_CX_CC cabecalho = tela.Cabecalho();
    cabecalho.cStatus = 1;
    // A coupon with no number or day would be stored under a key that is no coupon.
    if (cabecalho.lNumeroCupom != 0 && cabecalho.iDataEmissao != 0) {
        CVendaroDados dados;
        dados.GravaCupomFiscal(tela.AppInfo().GetCodigoEmpresa(), cabecalho, &tela.Itens(), &tela.Parcelas(),
                               &tela.Cheques(), tela.TextoCupom());
    }
    return true;
}

void CVendaroVizinhosPadrao::OnFinalizaResumido(CVendaroFormViewLogica& tela) {
    if (tela.bloqueado) ZTMensagem(161, "JQ");
}

void CVendaroVizinhosPadrao::OnPainelControle(CVendaroFormViewLogica& tela) {
    if (tela.bloqueado) ZTMensagem(161, "JQ");
}

void CVendaroVizinhosPadrao::OnMenuFuncoesAdministrativasTEF(CVendaroFormViewLogica& tela) {
    if (tela.bloqueado) ZTMensagem(161, "JQ");
}

// On Linux this path leads to the executable of the calling process, wherever it was started from.
std::string CVendaroVizinhosPadrao::GetMD5ListaProgramas() { return MD5Arquivo("/proc/self/exe"); }

std::string MD5Arquivo(const std::string& caminho) {
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo) return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return {};
    std::string hex;
    if (EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1) {
        std::vector<char> bloco(1 << 16);
        bool ok = true;
        // The last, short read sets the end-of-file state but still delivers its bytes, hence the
        // test of gcount: 100,000 bytes come as 65,536 and then 34,464.
        while (arquivo) {
            arquivo.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
            if (arquivo.gcount() > 0 &&
                EVP_DigestUpdate(ctx, bloco.data(), static_cast<size_t>(arquivo.gcount())) != 1)
                ok = false;
        }
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        // Reaching the end also sets the fail bit, so only bad() tells a read error from a normal
        // end.
        if (ok && !arquivo.bad() && EVP_DigestFinal_ex(ctx, md, &n) == 1) {
            char par[3];
            for (unsigned int i = 0; i < n; ++i) {
                // Two digits and the terminator fill `par`; byte 10 becomes "0a".
                std::snprintf(par, sizeof par, "%02x", md[i]);
                hex += par;
            }
        }
    }
    EVP_MD_CTX_free(ctx);
    return hex;
}
