// The data-version upgrade of a company's data folder: every server's files
// brought from the stored version up to this build's, one step per version,
// each step committed through its journal so that a crash leaves the folder
// wholly at one version (finished at the next start when it was committed).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/files/ListaPadrao.h"
#include "foundation/files/ZTArqMarca.h"
#include "foundation/registry/Aplicativo.h"
#include "servers/master/MestreBase.h"
#include "servers/master/TabrinNomesArquivos.h"
#include "servers/master/upgrade/AtualizaConversoes.h"
#include "servers/master/upgrade/JornalAtualizacao.h"

namespace {

using namespace ConversoesAtualizacao;
constexpr const char* kMestre = "JQMESTRE.DAT";
constexpr const char* kLogCOO = "JQLOGCOO.DAT";
constexpr int kTamanhoLogV2 = 160;
// Old records read at a time: memory stays the same whatever the file's size.
constexpr size_t kBlocoLeitura = 64 * 1024;

// The four servers' folder marks, held for the whole upgrade.
class CMarcasAtualizacao {
public:
    // Takes marks 1 to 4 in that fixed order, so two upgrades at once meet on the first mark
    // instead of each holding one the other needs. Returns the first failing mark's error number;
    // those already taken stay with this object. Mark 1 is the one MarcaEAbre asks for, so this
    // server's own writers are covered too.
    int Marca(const std::string& pasta) {
        for (BYTE tipo = 1; tipo <= 4; ++tipo) {
            const int r = m_marcas[tipo - 1].Marca(pasta.c_str(), tipo);
            if (r != 0) return r;
        }
        return 0;
    }

private:
    CZTArqMarca m_marcas[4];
};

// Reads a whole file into memory. False means that it could not be opened or that a read failed;
// an empty file is a success with no bytes, so callers test the size themselves.
bool LeTudo(const std::string& caminho, std::vector<uint8_t>* dados) {
    const CDescritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Aberto()) return false;
    dados->clear();
    uint8_t bloco[8192];
    ssize_t n;
    while ((n = ::read(fd.Fd(), bloco, sizeof bloco)) > 0) dados->insert(dados->end(), bloco, bloco + n);
    return n == 0;
}

// Copy form: the file `nome` converted record by record (record 0 included,
// or cleared when `zeroLimpo`) into its work file. 0 or the error number.
int ConverteArquivo(CJornalAtualizacao& j, const std::string& nome, const ConversaoRegistro& c,
                    const GeraDigestAtualizacao& digest, bool guardaCopia, bool zeroLimpo,
                    const CJornalAtualizacao::Log& log) {
    const std::string caminho = j.Pasta() + nome;
    CDescritor origem(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    if (!origem.Aberto()) {
        log("Falha ao abrir arquivo " + caminho + ". Erro=" + std::to_string(CJornalAtualizacao::ERRO_ATUALIZA_ABRIR));
        return CJornalAtualizacao::ERRO_ATUALIZA_ABRIR;
    }
    // The size must be a whole number of old records, or records would be cut at the wrong bytes.
    // An empty file passes and gives an empty work file.
    struct stat st {};
    if (::fstat(origem.Fd(), &st) != 0 || st.st_size % c.tamanhoAntigo != 0) {
        origem.Fecha();
        log("Falha ao ler do arquivo " + caminho + ". Erro=" + std::to_string(CJornalAtualizacao::ERRO_ATUALIZA_TAMANHO));
        j.Danificado(caminho);
        return CJornalAtualizacao::ERRO_ATUALIZA_TAMANHO;
    }
    CDescritor destino = j.CriaTrabalho(nome);
    if (!destino.Aberto()) return CJornalAtualizacao::ERRO_ATUALIZA_ABRIR;
    const size_t antigo = static_cast<size_t>(c.tamanhoAntigo), novo = static_cast<size_t>(c.tamanhoNovo);
    // Whole records only: with old records of 160 bytes, 65536 / 160 gives 409 per block. A record
    // larger than the block still gets room for one.
    const size_t porBloco = std::max<size_t>(1, kBlocoLeitura / antigo);
    std::vector<uint8_t> entrada(porBloco * antigo), saida(porBloco * novo);
    // One state serves the file's records in order, across blocks, so a conversion can depend on
    // the records before it.
    EstadoConversao estado;
    int32_t posicao = 0;
    size_t guardados = 0;
    int erro = 0;
    for (;;) {
        // A read may return less than asked, so bytes gather after those already held until the
        // block is full or the file ends. The space asked for is not zero here, since a full block
        // is written and emptied first; a request for zero bytes would look like the end of the
        // file.
        ssize_t n = ::read(origem.Fd(), entrada.data() + guardados, entrada.size() - guardados);
        if (n < 0) {
            log("Falha ao ler do arquivo " + caminho + ". Erro=" + std::to_string(CJornalAtualizacao::ERRO_ATUALIZA_LER));
            j.Danificado(caminho);
            erro = CJornalAtualizacao::ERRO_ATUALIZA_LER;
            break;
        }
        guardados += static_cast<size_t>(n);
        const size_t inteiros = guardados / antigo;
        if (n > 0 && guardados < entrada.size()) continue;
        // The position runs on across blocks: with 409 records per block the second one starts at
        // record 409, and only the first block can hold record 0.
        for (size_t k = 0; k < inteiros && erro == 0; ++k, ++posicao) {
            if (posicao == 0 && zeroLimpo) {
                std::memset(saida.data() + k * novo, 0, novo);
            } else if (!ConverteRegistro(c, entrada.data() + k * antigo, posicao, saida.data() + k * novo, estado,
                                         digest)) {
                log("Falha ao converter o registro " + std::to_string(posicao) + " do arquivo " + caminho +
                    ". Erro=" + std::to_string(CJornalAtualizacao::ERRO_ATUALIZA_CONVERTER));
                erro = CJornalAtualizacao::ERRO_ATUALIZA_CONVERTER;
            }
        }
        if (erro != 0) break;
        // When the file fills its last block exactly, one more pass reads nothing and writes
        // nothing, then ends the loop.
        if (inteiros > 0 && !j.Escreve(destino.Fd(), nome, saida.data(), inteiros * novo)) {
            erro = CJornalAtualizacao::ERRO_ATUALIZA_GRAVAR;
            break;
        }
        guardados = 0;
        if (n == 0) break;
    }
    origem.Fecha();
    // The work file is left unfinished on an error; PassoAtualizacao discards the whole step when
    // it gets the number.
    if (erro != 0) return erro;
    return j.Encerra(std::move(destino), nome, guardaCopia) ? 0 : CJornalAtualizacao::ERRO_ATUALIZA_GRAVAR;
}

int ConvertePadrao(CJornalAtualizacao& j, const std::string& padrao, const ConversaoRegistro& c,
                   const GeraDigestAtualizacao& digest, const CJornalAtualizacao::Log& log) {
    // The list is made once, before the first work file is created, so files created by the loop
    // don't join it. No match is a success, since a folder need not have every kind of file.
    for (const std::string& nome : ListaArquivosPadrao(j.Pasta(), padrao, true)) {
        const int r = ConverteArquivo(j, nome, c, digest, false, false, log);
        if (r != 0) return r;
    }
    return 0;
}

// The master record as its own read and write leave it (the installation's
// settings filled in), with the given version.
void RegravaMestre(uint8_t* disco, uint16_t versao) {
    // The record passes through the struct, so the reading defaults become stored values: a price
    // table of 0 becomes 1 and a missing start day becomes today. Writing back into the same
    // buffer works because the struct already holds its own copy.
    _REG_JQ_MESTREPS r;
    CMestreBase::ConverteMestreLeitura(disco, &r);
    r.iVersaoSistema = versao;
    std::memset(r.cCNPJSoftwareHouse, 0, sizeof r.cCNPJSoftwareHouse);
    std::memset(r.cNomePAF, 0, sizeof r.cNomePAF);
    const std::string cnpj = PegaCNPJAplicativo();
    std::memcpy(r.cCNPJSoftwareHouse, cnpj.data(), std::min<size_t>(cnpj.size(), 18));
    const std::string paf = PegaNomePAF();
    std::memcpy(r.cNomePAF, paf.data(), std::min<size_t>(paf.size(), 14));
    CMestreBase::ConverteMestreGravacao(r, disco);
}

// Splits the version-2 COO log into its month files (each written whole as
// a work file: the month's old records, then the new ones).
int DivideLogCOO(CJornalAtualizacao& j, const CJornalAtualizacao::Log& log) {
    const std::vector<std::string> nomes = ListaArquivosPadrao(j.Pasta(), kLogCOO, true);
    if (nomes.empty()) return 0;   // nothing to split
    const std::string caminho = j.Pasta() + nomes.front();
    CDescritor origem(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!origem.Aberto() || ::fstat(origem.Fd(), &st) != 0 || st.st_size % kTamanhoLogV2 != 0) {
        origem.Fecha();
        log("Falha ao abrir o arquivo " + caminho + ". Erro=" + std::to_string(CJornalAtualizacao::ERRO_ATUALIZA_TAMANHO));
        j.Danificado(caminho);
        return CJornalAtualizacao::ERRO_ATUALIZA_TAMANHO;
    }
    std::map<uint16_t, std::pair<std::string, CDescritor>> meses;
    int erro = 0;
    uint8_t registro[kTamanhoLogV2];
    for (int32_t pos = 0;; ++pos) {
        const ssize_t n = ::read(origem.Fd(), registro, sizeof registro);
        if (n == 0) break;
        if (n != kTamanhoLogV2) {
            erro = CJornalAtualizacao::ERRO_ATUALIZA_LER;
            log("Falha ao ler do arquivo " + caminho + ". Erro=" + std::to_string(erro));
            j.Danificado(caminho);
            break;
        }
        // Record 0 of the old log is not carried over; each month file has its own.
        if (pos == 0) continue;
        uint16_t dia = 0;
        // The record's day is two bytes at offset 8, copied out because the byte buffer promises
        // no alignment.
        std::memcpy(&dia, registro + 8, 2);
        const uint16_t ma = DMAParaMA(dia);
        auto it = meses.find(ma);
        // The first record of a month creates its work file and puts down what the month already
        // had. With records 1 and 2 in one month, record 3 in the next and no month files yet, the
        // results hold 3 and 2 records, 480 and 320 bytes, record 0 included.
        if (it == meses.end()) {
            const std::string nome = CTabrinNomesArquivos::NomeArquivoMes(ma, "LCOO");
            CDescritor trabalho = j.CriaTrabalho(nome);
            if (!trabalho.Aberto()) {
                erro = CJornalAtualizacao::ERRO_ATUALIZA_ABRIR;
                break;
            }
            it = meses.emplace(ma, std::make_pair(nome, std::move(trabalho))).first;
            const int fd = it->second.second.Fd();
            std::vector<uint8_t> antes;
            // A month without a file, or with an empty one, starts with a zeroed record 0, so the
            // copied records begin at position 1.
            if (!LeTudo(j.Pasta() + nome, &antes) || antes.empty()) antes.assign(kTamanhoLogV2, 0);
            if (!j.Escreve(fd, nome, antes.data(), antes.size())) {
                erro = CJornalAtualizacao::ERRO_ATUALIZA_GRAVAR;
                break;
            }
        }
        if (!j.Escreve(it->second.second.Fd(), it->second.first, registro, sizeof registro)) {
            erro = CJornalAtualizacao::ERRO_ATUALIZA_GRAVAR;
            break;
        }
    }
    origem.Fecha();
    // Once an error is known, the remaining work files are only closed. A failed Encerra sets the
    // error too, so the months after it take that path.
    for (auto& [ma, arquivo] : meses) {
        if (erro != 0) {
            arquivo.second.Fecha();
        } else if (!j.Encerra(std::move(arquivo.second), arquivo.first, false)) {
            erro = CJornalAtualizacao::ERRO_ATUALIZA_GRAVAR;
        }
    }
    // The old log is given up only when the month files are finished; before that it is the one
    // full copy of its records.
    if (erro == 0) j.Apaga(nomes.front());
    return erro;
}

}  // namespace

// One step: `trabalho` writes the step's work files and may change the
// master record; the master record gets the new version and goes last.
static HRESULT PassoAtualizacao(CMestreBase& base, uint16_t de,
                                const std::function<int(CJornalAtualizacao&, uint8_t* mestre, const CJornalAtualizacao::Log&)>& trabalho) {
    std::string pasta;
    HRESULT hr = base.PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const CJornalAtualizacao::Log log = [&](const std::string& linha) { base.GravaLog("%s", linha.c_str()); };
    std::vector<uint8_t> mestre;
    // A master file shorter than one full record is refused here, because the steps read and write
    // the whole record in this buffer.
    if (!LeTudo(pasta + kMestre, &mestre) || mestre.size() < static_cast<size_t>(kTamanhoMestreDisco)) {
        log("Falha ao ler do arquivo " + pasta + kMestre + ". Erro=" + std::to_string(CJornalAtualizacao::ERRO_ATUALIZA_LER));
        return CMestreBase::GeraHResultErro(CJornalAtualizacao::ERRO_ATUALIZA_LER);
    }
    uint16_t versao = 0;
    std::memcpy(&versao, mestre.data(), 2);
    // The value 1 is not a failure to FAILED, but it differs from S_OK, and that is what the steps
    // test, so the chain stops here.
    if (versao != de) return 1;   // another writer's version: nothing is touched

    // Step 1 gives -V1_V2. The longest possible text, -V65535_V65536, has 14 characters and fits
    // with its ending zero.
    char sufixo[16];
    std::snprintf(sufixo, sizeof sufixo, "-V%u_V%u", unsigned(de), unsigned(de + 1));
    CJornalAtualizacao j(pasta, sufixo, log);
    // The step runs before the new version is set, because some steps replace the whole record,
    // version included.
    int r = trabalho(j, mestre.data(), log);
    if (r == 0) {
        const uint16_t nova = static_cast<uint16_t>(de + 1);
        std::memcpy(mestre.data(), &nova, 2);
        // The first step keeps only record 0 of the master file.
        const size_t tamanho = de == 1 ? static_cast<size_t>(kTamanhoMestreDisco) : mestre.size();
        CDescritor fd = j.CriaTrabalho(kMestre);
        if (!fd.Aberto()) {
            r = CJornalAtualizacao::ERRO_ATUALIZA_ABRIR;
        } else if (!j.Escreve(fd.Fd(), kMestre, mestre.data(), tamanho)) {
            fd.Fecha();
            r = CJornalAtualizacao::ERRO_ATUALIZA_GRAVAR;
        } else if (!j.Encerra(std::move(fd), kMestre, de == 1)) {
            r = CJornalAtualizacao::ERRO_ATUALIZA_GRAVAR;
        }
        j.Mestre(kMestre);
    }
    if (r != 0) {
        // The damaged file's name is taken from the journal before the step is discarded.
        base.AnotaDanificadoNaAtualizacao(j.Danificado());
        j.Descarta();
        return CMestreBase::GeraHResultErro(r);
    }
    // The commit point: a failure before this line discards the step's work files and leaves the
    // stored version as it was.
    r = j.Confirma();
    return r == 0 ? S_OK : CMestreBase::GeraHResultErro(r);
}

// Without a folder or a pending journal there is nothing to do and no mark is taken, so it can be
// asked at every start. Inicializa, GetVersoes and AtualizaVersoes call it before they read the
// master record, since finishing a step can still change the stored version.
HRESULT CMestreBase::TerminaAtualizacaoInterrompida() {
    std::string pasta;
    if (FAILED(PastaDados(&pasta)) || !CJornalAtualizacao::HaPendencia(pasta)) return S_OK;
    CMarcasAtualizacao marcas;
    const int m = marcas.Marca(pasta);
    if (m != 0) {
        GravaLog("Falha ao marcar arquivo : %s, Erro: %d", (pasta + kMestre).c_str(), m);
        return GeraHResultErro(m);
    }
    const int r = CJornalAtualizacao::Retoma(pasta, [&](const std::string& l) { GravaLog("%s", l.c_str()); });
    return r == 0 ? S_OK : GeraHResultErro(r);
}

// Binds the company for an upgrade alone: unlike Inicializa, it checks no user or session and
// starts neither m_filial nor m_caixa. The object is unbound first, so after an empty path
// PastaDados goes on refusing.
HRESULT CMestreBase::VinculaParaAtualizacao(const std::string& empresa) {
    m_inicializado = false;
    if (CTabrinNomesArquivos::CaminhoDados(empresa).empty()) return GeraHResultErro(ERRO_CAMINHO_VAZIO);
    m_empresa = empresa;
    m_usuario = 0;
    m_sessao = 0;
    m_inicializado = true;
    return S_OK;
}

// Of the three versions only the data version is used. S_OK means that the folder is at this
// build's version. A return of 1 is a refusal, which FAILED does not report, so a caller has to
// compare with S_OK.
HRESULT CMestreBase::AtualizaVersoes(uint16_t, uint16_t usVDados, uint16_t) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    hr = TerminaAtualizacaoInterrompida();
    if (FAILED(hr)) return hr;
    // The stored version decides; a client that reports another one, or a
    // folder of no version this build knows, is refused without a change.
    auto versaoGuardada = [&]() -> int {
        std::vector<uint8_t> mestre;
        // A missing or short file gives -1, which the range test below refuses together with 0.
        if (!LeTudo(pasta + kMestre, &mestre) || mestre.size() < 2) return -1;
        uint16_t v = 0;
        std::memcpy(&v, mestre.data(), 2);
        return v;
    };
    int guardada = versaoGuardada();
    if (guardada < 1 || guardada > kVersaoDadosMestre || guardada != usVDados) return 1;
    if (guardada == kVersaoDadosMestre) return S_OK;
    // The other servers' writers wait for their marks until the chain ends.
    CMarcasAtualizacao marcas;
    const int m = marcas.Marca(pasta);
    if (m != 0) {
        GravaLog("Falha ao marcar arquivo : %s, Erro: %d", (pasta + kMestre).c_str(), m);
        return GeraHResultErro(m);
    }
    // Read again under the marks: another client may have upgraded the folder since the first
    // read, and running the old step again would convert files already converted.
    guardada = versaoGuardada();
    if (guardada != usVDados) return 1;
    // The chain is entered at the stored version and each step calls the next: a folder at 7 runs
    // 7 to 8, 8 to 9 and 9 to 10, with a commit for each. A new step needs its case here and a
    // call at the end of the step before it.
    switch (guardada) {
    case 1: return AtualizaV1ParaV2();
    case 2: return AtualizaV2ParaV3();
    case 3: return AtualizaV3ParaV4();
    case 4: return AtualizaV4ParaV5();
    case 5: return AtualizaV5ParaV6();
    case 6: return AtualizaV6ParaV7();
    case 7: return AtualizaV7ParaV8();
    case 8: return AtualizaV8ParaV9();
    case 9: return AtualizaV9ParaV10();
    default: return 1;
    }
}

HRESULT CMestreBase::AtualizaV1ParaV2() {
    const HRESULT hr = PassoAtualizacao(*this, 1, [&](CJornalAtualizacao& j, uint8_t* mestre, const auto& log) {
        uint8_t novo[kTamanhoMestreDisco];
        EstadoConversao estado;
        ConverteRegistro(MestreV1, mestre, 0, novo, estado, nullptr);
        std::memcpy(mestre, novo, sizeof novo);
        struct Fixo {
            const char* nome;
            const ConversaoRegistro& c;
        } fixos[] = {{"JQMAPRES.DAT", MapaResumoV1}, {"JQMRALIQ.DAT", AliquotaV1}, {"JQMRCTRL.DAT", ControleMapaV1}};
        for (const Fixo& f : fixos)
            if (int r = ConvertePadrao(j, f.nome, f.c, nullptr, log)) return r;
        // The COO log differs from the other files of this step: a copy is kept, and record 0 is
        // cleared instead of converted.
        for (const std::string& nome : ListaArquivosPadrao(j.Pasta(), kLogCOO, true))
            if (int r = ConverteArquivo(j, nome, LogCOOV1, nullptr, true, true, log)) return r;
        // A question mark stands for one character, so these names need exactly six before CC.
        // Later steps use *CC.DAT, where the prefix can have any length.
        struct Padrao {
            const char* padrao;
            const ConversaoRegistro& c;
        } padroes[] = {{"??????CC.DAT", CabecalhoV1}, {"??????CI.DAT", ItemV1}, {"??????CP.DAT", ParcelaV1},
                       {"??????CQ.DAT", ChequeV1},    {"JQAP????.DAT", PreVendaV1}, {"JQIA????.DAT", ItemPreVendaV1},
                       {"JQPA????.DAT", ParcelaPreVendaV1}};
        for (const Padrao& p : padroes)
            if (int r = ConvertePadrao(j, p.padrao, p.c, nullptr, log)) return r;
        return 0;
    });
    // Testing against S_OK rather than with FAILED also stops at 1, the answer when the stored
    // version is not the expected one.
    return hr != S_OK ? hr : AtualizaV2ParaV3();
}

HRESULT CMestreBase::AtualizaV2ParaV3() {
    const HRESULT hr = PassoAtualizacao(*this, 2, [&](CJornalAtualizacao& j, uint8_t*, const auto& log) {
        return DivideLogCOO(j, log);
    });
    return hr != S_OK ? hr : AtualizaV3ParaV4();
}

HRESULT CMestreBase::AtualizaV3ParaV4() {
    // Counted before the step starts. A failed count becomes 0 and does not stop the upgrade.
    uint16_t ecfs = 0;
    if (FAILED(PegaQuantidadeECFs(&ecfs))) ecfs = 0;
    const HRESULT hr = PassoAtualizacao(*this, 3, [&](CJornalAtualizacao&, uint8_t* mestre, const auto&) {
        uint16_t impressoras = 0;
        std::memcpy(&impressoras, mestre + 4, 2);
        // Offset 4 is the printer count. A stored 0 with three ECFs becomes 3, while a stored 2
        // stays 2.
        if (impressoras == 0) std::memcpy(mestre + 4, &ecfs, 2);
        return 0;
    });
    return hr != S_OK ? hr : AtualizaV4ParaV5();
}

HRESULT CMestreBase::AtualizaV4ParaV5() {
    const HRESULT hr = PassoAtualizacao(*this, 4, [&](CJornalAtualizacao& j, uint8_t*, const auto&) {
        // The names go through the folder listing, so a file that is not there is passed over
        // without an error.
        for (const char* nome : {"ZTCTLARQ.DAT", "PFNDPLT.DAT", "PFNDPLC.DAT"})
            for (const std::string& n : ListaArquivosPadrao(j.Pasta(), nome, true)) j.Apaga(n);
        return 0;
    });
    return hr != S_OK ? hr : AtualizaV5ParaV6();
}

HRESULT CMestreBase::AtualizaV5ParaV6() {
    const HRESULT hr = PassoAtualizacao(*this, 5, [&](CJornalAtualizacao& j, uint8_t*, const auto& log) {
        return ConvertePadrao(j, "*CI.DAT", ItemV5, nullptr, log);
    });
    return hr != S_OK ? hr : AtualizaV6ParaV7();
}

HRESULT CMestreBase::AtualizaV6ParaV7() {
    // This is the one step whose conversions get a digest function. It calls back into this object
    // and is used only while the step runs.
    const GeraDigestAtualizacao digest = [this](const char* texto, char* saida) { GeraDigestMD5(texto, saida); };
    const HRESULT hr = PassoAtualizacao(*this, 6, [&](CJornalAtualizacao& j, uint8_t*, const auto& log) {
        struct Padrao {
            const char* padrao;
            const ConversaoRegistro& c;
        } padroes[] = {{"JQMAPRES.DAT", MapaResumoV6}, {"JQMRALIQ.DAT", AliquotaV6}, {"*CC.DAT", CabecalhoV6},
                       {"*CI.DAT", ItemV6},            {"*LCOO.DAT", LogCOOV6}};
        for (const Padrao& p : padroes)
            if (int r = ConvertePadrao(j, p.padrao, p.c, digest, log)) return r;
        return 0;
    });
    return hr != S_OK ? hr : AtualizaV7ParaV8();
}

HRESULT CMestreBase::AtualizaV7ParaV8() {
    const HRESULT hr = PassoAtualizacao(*this, 7, [&](CJornalAtualizacao& j, uint8_t*, const auto& log) {
        return ConvertePadrao(j, "CVIN*.DAT", ChaveIntegracaoV7, nullptr, log);
    });
    return hr != S_OK ? hr : AtualizaV8ParaV9();
}

HRESULT CMestreBase::AtualizaV8ParaV9() {
    const HRESULT hr = PassoAtualizacao(*this, 8, [&](CJornalAtualizacao& j, uint8_t* mestre, const auto& log) {
        uint8_t novo[kTamanhoMestreDisco];
        EstadoConversao estado;
        // The old layout is converted first, because RegravaMestre reads the record at today's
        // offsets.
        ConverteRegistro(MestreV8, mestre, 0, novo, estado, nullptr);
        RegravaMestre(novo, 9);
        std::memcpy(mestre, novo, sizeof novo);
        struct Padrao {
            const char* padrao;
            const ConversaoRegistro& c;
        } padroes[] = {{"*CC.DAT", CabecalhoV8}, {"JQAP*.DAT", PreVendaV8}, {"JQDV*.DAT", DAVV8}};
        for (const Padrao& p : padroes)
            if (int r = ConvertePadrao(j, p.padrao, p.c, nullptr, log)) return r;
        return 0;
    });
    return hr != S_OK ? hr : AtualizaV9ParaV10();
}

HRESULT CMestreBase::AtualizaV9ParaV10() {
    return PassoAtualizacao(*this, 9, [&](CJornalAtualizacao& j, uint8_t* mestre, const auto& log) {
        // Rewrites the record in place; the 10 is the number that PassoAtualizacao sets again
        // afterwards from de + 1.
        RegravaMestre(mestre, 10);
        return ConvertePadrao(j, "*CC.DAT", CabecalhoV9, nullptr, log);
    });
}
