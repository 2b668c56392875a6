/*
 * Lends connections to the central database from one pool per process and uses them to check
 * Pradex sessions and to read branches, system types and ECF data into fixed byte records.
 * Inicializa validates the session and registers the database key through CBaseDoPool; idle
 * connections are kept while some object has that key open. A read holds a CUsoBase, which places
 * its connection in t_conexao, and m_base-> looks it up there. So m_base may be used only while a
 * CUsoBase lives on the same thread. The read counters are separate and have their own mutex.
 */
#include "suite/pradex/ConexaoPradex.h"

#include <soci/soci.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <mutex>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/com/ComServidor.h"
#include "platform/win/CodePage.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

// Copies raw bytes, since the record offsets need not be aligned for T. The caller's T fixes the
// field width: Poe<uint16_t> writes 2 bytes. Nothing checks the bounds, so offset plus that width
// must fit in destino.
template <class T>
void Poe(uint8_t* destino, size_t offset, T valor) {
    std::memcpy(destino + offset, &valor, sizeof valor);
}

// Cuts the text to largura bytes and writes no terminator: a shorter text ends properly only
// because the callers zero the record first. To keep a closing zero even after a full field, pass
// its size less one.
void PoeTexto(uint8_t* destino, size_t offset, const std::string& texto, size_t largura) {
    std::memcpy(destino + offset, texto.data(), std::min(texto.size(), largura));
}

// Guards the map of Leituras(), so the functions below take it before they touch the map. Both are
// function statics, built on first use whatever the order of static initialisation.
std::mutex& TravaLeituras() {
    static std::mutex m;
    return m;
}
std::map<std::string, uint64_t>& Leituras() {
    static std::map<std::string, uint64_t> m;
    return m;
}

}  // namespace

void ContaLeituraPradex(const char* tipo) {
    std::lock_guard trava(TravaLeituras());
    // A new kind starts at 0 in the map, so its first read leaves 1.
    ++Leituras()[tipo];
}
uint64_t LeiturasPradex(const std::string& tipo) {
    std::lock_guard trava(TravaLeituras());
    // Uses find so that asking for a kind not yet read returns 0 without adding it to the map.
    const auto it = Leituras().find(tipo);
    return it == Leituras().end() ? 0 : it->second;
}
uint64_t TotalLeiturasPradex() {
    std::lock_guard trava(TravaLeituras());
    uint64_t total = 0;
    for (const auto& [tipo, n] : Leituras()) total += n;
    return total;
}
void ZeraLeiturasPradex() {
    std::lock_guard trava(TravaLeituras());
    Leituras().clear();
}

// ---------------------------------------------------------------- the process's pool

struct SConexaoDoPool {
    std::string chave;   // the database it was opened on
    CBaseCentral base;
    // Declared after the session: dropped before it.
    std::unordered_map<std::type_index, std::shared_ptr<void>> preparadas;
    // Changed under the pool's mutex. While it is true the connection belongs to the borrower, who
    // uses the session, the prepared statements and suspeita without a lock.
    bool emUso = false;
    // A read on it failed: it is checked before it is lent again.
    bool suspeita = false;
};

namespace {

// Holds at most kMaxConexoesBaseCentral connections, each for one database key and lent to one
// borrower at a time. m_mutex guards the list and the counts of open objects, but opening or
// checking a lent connection runs outside it, so a slow server does not hold up the other threads.
class CPoolBaseCentral {
public:
    static CPoolBaseCentral& Do() {
        static CPoolBaseCentral pool;
        return pool;
    }

    // A connection to `chave` for this thread, or null with the reason.
    SConexaoDoPool* Toma(const std::string& chave, std::string* erro) {
        // Fixed once before the loop, so being woken without finding a connection does not extend
        // the total wait.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaConexaoBaseCentralMs);
        std::unique_lock trava(m_mutex);
        for (;;) {
            for (const auto& p : m_conexoes)
                if (!p->emUso && p->chave == chave) {
                    SConexaoDoPool* c = p.get();
                    // Marked before the mutex is released, so no other thread can take the same
                    // connection while it is being checked.
                    c->emUso = true;
                    trava.unlock();
                    if (Confere(*c, erro)) return c;
                    Devolve(c, true);
                    return nullptr;
                }
            if (m_conexoes.size() >= static_cast<size_t>(kMaxConexoesBaseCentral)) {
                // One left idle by objects of another database makes room.
                auto livre = std::find_if(m_conexoes.begin(), m_conexoes.end(), [](const auto& c) { return !c->emUso; });
                // The loop above would have lent an idle connection of this key, so the one found
                // here belongs to another database.
                if (livre != m_conexoes.end()) m_conexoes.erase(livre);
            }
            if (m_conexoes.size() < static_cast<size_t>(kMaxConexoesBaseCentral)) {
                auto nova = std::make_unique<SConexaoDoPool>();
                nova->chave = chave;
                nova->emUso = true;
                SConexaoDoPool* c = nova.get();
                // Put in the list before it is opened, so the slot already counts and threads
                // opening at the same time cannot exceed the maximum. The raw pointer stays valid
                // when the vector grows, because only the unique_ptr moves.
                m_conexoes.push_back(std::move(nova));
                trava.unlock();
                if (c->base.Abre(chave, erro)) return c;
                // Drops the connection that did not open, which frees its slot and wakes a waiting
                // thread.
                Devolve(c, true);
                return nullptr;
            }
            // Waiting releases the mutex. After a wake-up the loop starts over, because another
            // thread may already have taken what was freed.
            if (m_cv.wait_until(trava, limite) == std::cv_status::timeout) {
                if (erro)
                    *erro = "as " + std::to_string(kMaxConexoesBaseCentral) +
                            " conexões deste programa com a base central estão ocupadas";
                return nullptr;
            }
        }
    }

    // Given back; closed when it failed or no open connection object reads
    // its database any more.
    void Devolve(SConexaoDoPool* c, bool descarta = false) {
        // Declared outside the locked block, so the session is closed after the mutex is released.
        std::unique_ptr<SConexaoDoPool> fechada;
        {
            std::lock_guard trava(m_mutex);
            auto it = std::find_if(m_conexoes.begin(), m_conexoes.end(), [&](const auto& p) { return p.get() == c; });
            if (it == m_conexoes.end()) return;
            (*it)->emUso = false;
            if (descarta || !m_abertas.contains(c->chave)) {
                fechada = std::move(*it);
                m_conexoes.erase(it);
            }
        }
        // Waking one thread is enough: if it wants another database, it can remove this idle
        // connection and open its own in the slot.
        m_cv.notify_one();
    }

    void Abriu(const std::string& chave) {
        std::lock_guard trava(m_mutex);
        // Counts open connection objects, not connections: three objects on the same database give
        // 3, even if they share one connection.
        ++m_abertas[chave];
    }
    // The last open object of a database closed: its idle connections go
    // (a connection in use goes when it is given back).
    void Fechou(const std::string& chave) {
        // Collects the sessions so that they are closed only after the mutex is released.
        std::vector<std::unique_ptr<SConexaoDoPool>> fechadas;
        {
            std::lock_guard trava(m_mutex);
            auto it = m_abertas.find(chave);
            // With other objects still open on the key, only the count goes down and the idle
            // connections stay.
            if (it == m_abertas.end() || --it->second > 0) return;
            m_abertas.erase(it);
            for (auto c = m_conexoes.begin(); c != m_conexoes.end();)
                if (!(*c)->emUso && (*c)->chave == chave) {
                    fechadas.push_back(std::move(*c));
                    c = m_conexoes.erase(c);
                } else {
                    ++c;
                }
        }
        // Several slots may have come free at once, so all waiting threads look again.
        m_cv.notify_all();
    }

    int Abertas() {
        std::lock_guard trava(m_mutex);
        // Includes connections in use and those still being opened.
        return static_cast<int>(m_conexoes.size());
    }

private:
    // A connection whose last read failed is tried once before it is lent
    // again; a dead one is opened anew.
    static bool Confere(SConexaoDoPool& c, std::string* erro) {
        // The usual case costs no query: only a connection marked suspect, or one that is no
        // longer open, goes on to the test below.
        if (!c.suspeita && c.base.Aberta() && c.base.Sessao().is_connected()) return true;
        // Prepared statements belong to the old session, so they have to go before it may be
        // opened anew.
        c.preparadas.clear();
        c.suspeita = false;
        try {
            int um = 0;
            if (c.base.Aberta() && c.base.Sessao().is_connected()) {
                // A failing query here is not reported; it only leads to the new opening below,
                // whose result decides.
                c.base.Sessao() << "SELECT 1", soci::into(um);
                if (um == 1) return true;
            }
        } catch (const std::exception&) {
        }
        return c.base.Abre(c.chave, erro);
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::unique_ptr<SConexaoDoPool>> m_conexoes;
    std::map<std::string, int> m_abertas;
};

// The connection the thread holds, while a CUsoBase lives.
thread_local SConexaoDoPool* t_conexao = nullptr;

// Throws when no CUsoBase is alive on this thread, instead of reading over a connection that
// another thread may hold.
SConexaoDoPool& DaThread() {
    if (!t_conexao) throw std::logic_error("leitura da base central sem conexão");
    return *t_conexao;
}

// The database the setting names, as the pool knows it: the setting's text,
// or the embedded file's path.
std::string ChaveConfigurada() {
    const std::string conexao = CBaseCentral::ConexaoConfigurada();
    return conexao.empty() ? CBaseCentral::CaminhoSQLite() : conexao;
}

}  // namespace

int ConexoesAbertasBaseCentral() { return CPoolBaseCentral::Do().Abertas(); }

CBaseDoPool::~CBaseDoPool() { Fecha(); }

void CBaseDoPool::Abre(const std::string& chave) {
    // Gives up the earlier key first, so that one object never counts twice.
    Fecha();
    CPoolBaseCentral::Do().Abriu(chave);
    m_chave = chave;
}

void CBaseDoPool::Fecha() {
    // An empty key means closed, which makes Fecha harmless to repeat, as when the destructor runs
    // after Finaliza.
    if (m_chave.empty()) return;
    CPoolBaseCentral::Do().Fechou(m_chave);
    m_chave.clear();
}

CBaseCentral* CBaseDoPool::operator->() const { return &DaThread().base; }
CBaseCentral& CBaseDoPool::operator*() const { return DaThread().base; }
CBaseCentral* CBaseDoPool::get() const { return &DaThread().base; }
// Keeps one entry per type for each connection, not for each object. The first request creates an
// empty pointer for the caller to fill, and the entry lasts until the statements are cleared.
std::shared_ptr<void>& CBaseDoPool::Preparada(std::type_index tipo) const { return DaThread().preparadas[tipo]; }
void CBaseDoPool::EsquecePreparadas() const {
    if (!t_conexao) return;
    // For use after a failed read: drops the statements and marks the connection, so Confere tests
    // it before it is lent again.
    t_conexao->preparadas.clear();
    t_conexao->suspeita = true;
}

CUsoBase::CUsoBase(const CBaseDoPool& base, std::string* erro) {
    // An object that is not open leaves m_aberta false, which sets this case apart from a database
    // that gave no connection.
    if (!base) return;
    m_aberta = true;
    Toma(base.Chave(), erro);
}

CUsoBase::CUsoBase(const std::string& chave, std::string* erro) {
    m_aberta = true;
    Toma(chave, erro);
}

void CUsoBase::Toma(const std::string& chave, std::string* erro) {
    // A read inside another of the same database goes over the same connection.
    if (t_conexao && t_conexao->chave == chave) {
        // m_propria stays false here, so the inner use neither returns the connection nor changes
        // t_conexao; the outer one does that. Without this, nested reads could use up the pool and
        // wait for each other.
        m_conexao = t_conexao;
        return;
    }
    m_conexao = CPoolBaseCentral::Do().Toma(chave, erro);
    if (!m_conexao) return;
    m_propria = true;
    // A use of another database inside this one takes a second connection and hides the first
    // until it ends. Uses must therefore end in reverse order, on the thread that began them.
    m_anterior = t_conexao;
    t_conexao = m_conexao;
}

CUsoBase::~CUsoBase() {
    if (!m_propria) return;
    // Restored before the connection goes back, so the thread no longer points to one that another
    // may take or the pool may close.
    t_conexao = m_anterior;
    CPoolBaseCentral::Do().Devolve(m_conexao);
}

// Needs a use that did get a connection, as m_conexao is dereferenced unchecked.
CBaseCentral& CUsoBase::Base() const { return m_conexao->base; }

// ---------------------------------------------------------------- a connection

CConexaoPradex::CConexaoPradex() = default;
CConexaoPradex::~CConexaoPradex() = default;

HRESULT CConexaoPradex::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    // Closes what was open before, so after a refusal the object stays closed rather than on its
    // previous company.
    Finaliza();
    const std::string chave = ChaveConfigurada();
    // A refusal is written to the server's log (its stderr) with the client
    // computer and the reason: the client sees only the HRESULT.
    std::string erro;
    // Works by key because m_base is not open yet. The connection is held until the method
    // returns.
    const CUsoBase uso(chave, &erro);
    if (!uso) {
        std::fprintf(stderr, "%s\n",
                     Cp1252ToUtf8("zt-pradex: [" + ZtComClienteRemoto() + "] empresa " + empresa +
                                  ": base central indisponível: " + erro)
                         .c_str());
        return kPradexBaseIndisponivel;
    }
    if (!SessaoValida(uso.Base(), sessao, empresa, usuario)) {
        std::fprintf(stderr, "%s\n",
                     Cp1252ToUtf8("zt-pradex: [" + ZtComClienteRemoto() + "] sessão " + std::to_string(sessao) +
                                  " recusada: não existe na base central ou não é da empresa " + empresa +
                                  " e do usuário " + std::to_string(usuario))
                         .c_str());
        return kPradexSessaoRecusada;
    }
    m_empresa = empresa;
    // Registers the key while uso still holds the connection. When uso then gives it back, the
    // pool finds an open object for the key and keeps it for the next read; after a refusal with
    // no other object open it is closed instead.
    m_base.Abre(chave);
    return S_OK;
}

void CConexaoPradex::Finaliza() { m_base.Fecha(); }

// The last argument is accepted but has no effect.
HRESULT CConexaoFilial::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao, bool) {
    return CConexaoPradex::Inicializa(empresa, usuario, sessao);
}

// Takes the period of the company's first branch by code. periodo10 must have room for
// kPeriodoTamanho bytes, which are zeroed first.
HRESULT CConexaoFilial::LePeriodoIntegracao(uint8_t* periodo10) {
    if (!periodo10) return static_cast<HRESULT>(0x80040858u);
    std::memset(periodo10, 0, kPeriodoTamanho);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        long long inicio = 0, fim = 0;
        soci::indicator ii = soci::i_null, fi = soci::i_null;
        m_base->Sessao() << "SELECT p.periodo_inicial, p.periodo_final FROM filial f LEFT JOIN filial_periodo p"
                            " ON p.empresa = f.empresa AND p.filial = f.codigo WHERE f.empresa = :e"
                            " ORDER BY f.codigo LIMIT 1",
            soci::use(e), soci::into(inicio, ii), soci::into(fim, fi);
        // No branch at all still gives S_OK with a zero period. A branch without a period does
        // too, since the LEFT JOIN keeps its row and the indicators turn the nulls into 0.
        if (!m_base->Sessao().got_data()) return S_OK;
        Poe<uint16_t>(periodo10, kPeriodoInicial, static_cast<uint16_t>(ii == soci::i_ok ? inicio : 0));
        Poe<uint16_t>(periodo10, kPeriodoFinal, static_cast<uint16_t>(fi == soci::i_ok ? fim : 0));
        return S_OK;
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoFilial::LeFilial(uint16_t codigo, tagREG_FILIALPS* filial) {
    if (!filial) return static_cast<HRESULT>(0x80040858u);
    std::memset(filial, 0, sizeof *filial);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long c = codigo;
        std::string nome, uf;
        m_base->Sessao() << "SELECT nome, uf FROM filial WHERE empresa = :e AND codigo = :c", soci::use(e),
            soci::use(c), soci::into(nome), soci::into(uf);
        // Counted once the query has run and before its result is looked at: a branch that does
        // not exist counts, a query that throws does not.
        ContaLeituraPradex("filial");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        Poe<uint16_t>(filial->cDados, kFilialCodigo, codigo);
        PoeTexto(filial->cDados, kFilialNome, DaBase(nome), 60);
        Poe<uint16_t>(filial->cDados, kFilialNumero, codigo);
        // The same name goes in twice with different widths; here one byte is left free so that
        // the text always ends in a zero.
        PoeTexto(filial->cDados, kFilialNomeRelatorio, DaBase(nome), kFilialTamanhoNomeRelatorio - 1);
        PoeTexto(filial->cDados, kFilialEstado, DaBase(uf), 2);
        return S_OK;
    } catch (const std::exception&) {
        return kPradexBaseIndisponivel;
    }
}

// Lists the company's ECFs in pointer order. A company without any gives S_OK and an empty list.
HRESULT CConexaoEmissora::LeTodas(std::vector<tagREG_EMISSORPS>* lista) {
    if (!lista) return static_cast<HRESULT>(0x80040858u);
    lista->clear();
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        soci::rowset<soci::row> linhas = (m_base->Sessao().prepare
                                          << "SELECT e.ponteiro, e.filial, c.numero_caixa, e.numero_serie"
                                             " FROM ecf e LEFT JOIN ecf_caixa c ON c.empresa = e.empresa"
                                             " AND c.ecf = e.ponteiro WHERE e.empresa = :e ORDER BY e.ponteiro",
                                          soci::use(e));
        for (const soci::row& r : linhas) {
            tagREG_EMISSORPS ecf{};
            Poe<int32_t>(ecf.cDados, kEmissoraPosicao, static_cast<int32_t>(r.get<long long>(0)));
            Poe<uint16_t>(ecf.cDados, kEmissoraFilial, static_cast<uint16_t>(r.get<long long>(1)));
            // An ECF without a cash number reads 0.
            const long long caixa = r.get_indicator(2) == soci::i_null ? 0 : r.get<long long>(2);
            Poe<uint16_t>(ecf.cDados, kEmissoraNumeroCaixa, static_cast<uint16_t>(caixa));
            PoeTexto(ecf.cDados, kEmissoraNumeroSerie, DaBase(r.get<std::string>(3)), kEmissoraTamanhoSerie);
            lista->push_back(ecf);
        }
        return S_OK;
    } catch (const std::exception&) {
        // Rows are added one by one, so a failure midway would otherwise leave a partial list.
        lista->clear();
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoFilial::GetTiposSistemas(TIPOS_SISTEMAS* tipos) {
    if (!tipos) return static_cast<HRESULT>(0x80040858u);
    std::memset(tipos, 0, sizeof *tipos);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        std::string texto;
        m_base->Sessao() << "SELECT tipos_sistemas FROM empresa WHERE codigo = :e", soci::use(e), soci::into(texto);
        ContaLeituraPradex("tipos_sistemas");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        // Turns the text into one flag per character: "101" gives 1, 0, 1 and the rest stay 0.
        // Characters beyond the array are ignored, and anything other than '1' counts as 0.
        for (size_t i = 0; i < sizeof tipos->cTipos && i < texto.size(); ++i) tipos->cTipos[i] = texto[i] == '1' ? 1 : 0;
        return S_OK;
    } catch (const std::exception&) {
        std::memset(tipos, 0, sizeof *tipos);
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoEmissora::Le(int32_t ponteiro, tagREG_EMISSORPS* emissora) {
    if (!emissora) return static_cast<HRESULT>(0x80040858u);
    std::memset(emissora, 0, sizeof *emissora);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        long long filial = 0, caixa = 0, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
        std::string serie, texto;
        // The LEFT JOINs keep an ECF that has no cash number or tax kinds, and COALESCE turns
        // those nulls into 0 or an empty text, so these columns need no indicators.
        m_base->Sessao() << "SELECT e.filial, COALESCE(c.numero_caixa, 0), e.numero_serie,"
                            " COALESCE(n.natureza_produto, 0), COALESCE(n.natureza_especial, 0),"
                            " COALESCE(n.natureza_substituicao, 0), COALESCE(n.natureza_servico, 0),"
                            " COALESCE(n.texto_registro, '') FROM ecf e"
                            " LEFT JOIN ecf_caixa c ON c.empresa = e.empresa AND c.ecf = e.ponteiro"
                            " LEFT JOIN ecf_natureza n ON n.empresa = e.empresa AND n.ecf = e.ponteiro"
                            " WHERE e.empresa = :e AND e.ponteiro = :p",
            soci::use(e), soci::use(p), soci::into(filial), soci::into(caixa), soci::into(serie), soci::into(n1),
            soci::into(n2), soci::into(n3), soci::into(n4), soci::into(texto);
        ContaLeituraPradex("emissora");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        uint8_t* d = emissora->cDados;
        // From here on the record is filled at fixed offsets; numbers read as 64 bits are narrowed
        // to the 2 bytes of their fields.
        Poe<int32_t>(d, kEmissoraPosicao, ponteiro);
        Poe<uint16_t>(d, kEmissoraFilial, static_cast<uint16_t>(filial));
        Poe<uint16_t>(d, kEmissoraNumeroCaixa, static_cast<uint16_t>(caixa));
        PoeTexto(d, kEmissoraNumeroSerie, DaBase(serie), kEmissoraTamanhoSerie);
        Poe<uint16_t>(d, kEmissoraNaturezaProduto, static_cast<uint16_t>(n1));
        Poe<uint16_t>(d, kEmissoraNaturezaEspecial, static_cast<uint16_t>(n2));
        Poe<uint16_t>(d, kEmissoraNaturezaSubstituicao, static_cast<uint16_t>(n3));
        Poe<uint16_t>(d, kEmissoraNaturezaServico, static_cast<uint16_t>(n4));
        PoeTexto(d, kEmissoraTexto, DaBase(texto), kEmissoraTamanhoTexto);
        return S_OK;
    } catch (const std::exception&) {
        // Clears fields already written, so a failed call hands back an all-zero record.
        std::memset(emissora, 0, sizeof *emissora);
        return kPradexBaseIndisponivel;
    }
}
