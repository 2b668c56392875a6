/*
 * Resolves local file names, keeps the control file and sets the upload marks of three movement
 * files. Paths come from the current CZTAppInfo, and without one every operation here fails. Each
 * call opens its own file and hands failures back as false; only a file that cannot be opened for
 * writing also shows the operator a box.
 */
#include "pos/store/VendaroDados.h"

#include <cstdio>
#include <cstring>

#include "foundation/errors/ZTException.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "platform/win/CodePage.h"
#include "platform/win/Diagnostico.h"
#include "platform/win/MessageBox.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/ZTAppInfo.h"
#include "pos/store/Legendas.h"

namespace {


void MostraErro(const char* texto) {
    MessageBoxA(nullptr, texto, kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

// Sets the upload mark of one record of a movement file: the three marks that
// report a file they cannot open share this shape.
template <typename R>
bool MarcaEnviado(uint16_t numero, const std::string& empresa, int32_t registro, bool testaPresenca,
                  uint8_t R::*marca, const char* mensagem) {
    // Records are numbered from 1, so 0 names none and is refused before a path is built.
    if (registro == 0) return false;
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(numero, empresa, &caminho)) return false;
    // With the presence test an absent file is a silent false; without it, the failed opening
    // below shows the box.
    if (testaPresenca && !ArquivoExiste(caminho)) return false;
    CZTArqEx arquivo;
    if (ZtAbreArquivoLocal(arquivo, caminho, 'G', sizeof(R), false) != 0) {
        MostraErro(mensagem);
        return false;
    }
    R r{};
    // The record is read whole first, so that writing it back changes the mark and keeps its other
    // fields.
    if (arquivo.LeRegistro(registro, &r) != 0) return false;
    r.*marca = 1;
    // The write takes its position by address: a copy of the number makes it overwrite the record
    // just read.
    int pos = registro;
    return ZtGravaRegistroLocal(arquivo, &r, &pos) == 0;
}

}  // namespace

bool ZtCaminhoArquivoLocal(uint16_t numero, const std::string& empresa, std::string* caminho) {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    if (!app || !caminho) return false;
    // A refused company code arrives as an exception. It ends here as a diagnostic line and false,
    // with `*caminho` left as it was, so callers need only test the result.
    try {
        *caminho = app->GetNomeArquivo(numero, empresa);
        return true;
    } catch (const CZTException& e) {
        ZtDiagnostico("Tovra ECF", e.GetTexto());
        return false;
    }
}

bool CVendaroDados::NomeArquivo(uint16_t numero, const std::string& empresa, std::string* caminho) {
    return ZtCaminhoArquivoLocal(numero, empresa, caminho);
}

// ---------------------------------------------------------------- control file

bool CVendaroDados::LeControle(REG_DPL_CONTROLE* controle) {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    if (!controle || !app) return false;
    CZTArqEx arquivo;
    if (ZtAbreArquivoLocal(arquivo, app->GetNomeArquivoControle(), 'L', sizeof(REG_DPL_CONTROLE), false) != 0)
        return false;
    // A record cut short is not read: its tail would come back as zeros.
    if (ZtQuantidadeRegistros(arquivo) < 1) return false;
    // Read into a local record, so a failed read leaves the caller's record untouched.
    REG_DPL_CONTROLE lido{};
    if (arquivo.LeRegistro(1, &lido) != 0) return false;
    *controle = lido;
    return true;
}

bool CVendaroDados::ControleDanificado() {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    if (!app || !ArquivoExiste(app->GetNomeArquivoControle())) return false;
    REG_DPL_CONTROLE lido{};
    // The file is known to exist here, so whatever makes LeControle fail counts as damage, a file
    // that cannot be opened included.
    if (!LeControle(&lido)) return true;
    static const REG_DPL_CONTROLE kZero{};
    // A zero-filled record reads without error, so only its content gives it away. One byte other
    // than zero is enough for the record to pass.
    return std::memcmp(&lido, &kZero, sizeof lido) == 0;
}

bool CVendaroDados::GravaControle(REG_DPL_CONTROLE controle) {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    if (!app) return false;
    CZTArqEx arquivo;
    // The last argument lets the opening create the file, which the readers and the upload marks
    // do not allow.
    if (ZtAbreArquivoLocal(arquivo, app->GetNomeArquivoControle(), 'G', sizeof(REG_DPL_CONTROLE), true) != 0) {
        MostraErro("Não foi possivel criar localmente o Arquivo de Controle do ECF Duplano");
        return false;
    }
    // The control file keeps its data in record 1, which is overwritten when present. A file just
    // created holds no record, so the position is 0 and the write adds the first.
    int pos = ZtQuantidadeRegistros(arquivo) >= 1 ? 1 : 0;
    return ZtGravaRegistroLocal(arquivo, &controle, &pos) == 0;
}

bool CVendaroDados::ApagaControle() {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    if (!app) return false;
    // Removing a file that does not exist also fails, so false does not prove that a control file
    // is still there.
    return std::remove(app->GetNomeArquivoControle().c_str()) == 0;
}

// ---------------------------------------------------------------- upload marks

bool CVendaroDados::MarcaMapaResumoEnviado(const std::string& empresa, int32_t registro) {
    return MarcaEnviado<REG_DPL_MAPA_RESUMO>(
        6, empresa, registro, true, &REG_DPL_MAPA_RESUMO::cEnviado,
        "Não foi possivel criar localmente o Arquivo de Mapa Resumo do ECF Duplano.");
}

bool CVendaroDados::MarcaLogCOOEnviado(const std::string& empresa, int32_t registro) {
    return MarcaEnviado<REG_DPL_LOGCOO>(
        8, empresa, registro, true, &REG_DPL_LOGCOO::cEnviado,
        "Não foi possivel criar localmente o Arquivo de Contator de Ordem de Operação.");
}

bool CVendaroDados::MarcaTrocaOperadorEnviada(const std::string& empresa, int32_t registro) {
    // Unlike the two marks above, this one skips the presence test, so a missing operator-change
    // file is reported to the operator.
    return MarcaEnviado<REG_DPL_TROCA_OPERADOR>(9, empresa, registro, false, &REG_DPL_TROCA_OPERADOR::cEnviado,
                                                "Não foi possivel criar localmente o Arquivo de Troca de Operador.");
}
