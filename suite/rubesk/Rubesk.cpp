/*
 * Finds records in the local master-data files for the lookup edits and keeps the code and name
 * each edit shows. A position set by the program or a typed text ends in the base class's
 * DefineRegistro, which stores code and name and then calls Atualizado. Typed text goes through
 * TomaDigitado, is searched for in the files, and either becomes a position or ends in SemRegistro
 * with position 0. The file names must be given before a lookup can succeed, and files are read
 * again on each lookup, so changes on disk show at the next one. The product edit also asks its
 * bound grade edits for their chosen items.
 */
#include "suite/rubesk/Rubesk.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "contracts/bridge/Rostal.h"
#include "contracts/local/RegistrosDPL.h"
#include "platform/win/Descritor.h"

// Stores the three values only; files, position and pending text stay as they were, and the
// lookups below do not use them.
void CZTJQBaseEditLogica::Inicializa(const std::string& empresa, uint16_t usuario, uint32_t sessao) {
    m_empresa = empresa;
    m_usuario = usuario;
    m_sessao = sessao;
}

// Replaces the list without looking the current record up again: code, name and position stay
// until the next position or typed text. The index in this list is what the lookups use, so the
// order given by each caller matters.
void CZTJQBaseEditLogica::DefineArquivos(std::vector<std::string> arquivos) { m_arquivos = std::move(arquivos); }

void CZTJQBaseEditLogica::DefineRegistro(std::string codigo, std::string nome) {
    // A record set by the program overrides text still waiting, so a later ResolveDigitado does
    // not replace it.
    m_pendente = false;
    m_semRegistro = false;
    m_codigo = std::move(codigo);
    m_nome = std::move(nome);
    // Must come last: an override that reads GetCodigo or GetNome has to see the new values.
    Atualizado();
}

// Stored codes are compared as TextoCampo returns them, without case folding or cutting of leading
// blanks, so a typed code matches only a code stored in capitals and without leading blanks. Bytes
// are folded by hand, independent of the locale: " caf" + 0xE9 + " " becomes "CAF" + 0xC9.
std::string CZTJQBaseEditLogica::CodigoNormalizado(const std::string& texto) {
    size_t inicio = 0, fim = texto.size();
    while (inicio < fim && (texto[inicio] == ' ' || texto[inicio] == '\t')) ++inicio;
    while (fim > inicio && (texto[fim - 1] == ' ' || texto[fim - 1] == '\t')) --fim;
    std::string codigo = texto.substr(inicio, fim - inicio);
    for (char& ch : codigo) {
        // Where char is signed, accented letters are negative and would fail the range tests below
        // without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            ch = static_cast<char>(c - 0x20);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)  // accented letters
            ch = static_cast<char>(c - 0x20);
        else if (c == 0x9A || c == 0x9C || c == 0x9E)  // š œ ž
            ch = static_cast<char>(c - 0x10);
        else if (c == 0xFF)  // ÿ
            ch = static_cast<char>(0x9F);
    }
    return codigo;
}

bool CZTJQBaseEditLogica::TomaDigitado(std::string& codigo) {
    if (!m_pendente) return false;
    // Cleared before the search, so one typed text is resolved once; leaving the field again
    // without typing keeps the position. The raw text remains in m_digitado.
    m_pendente = false;
    codigo = CodigoNormalizado(m_digitado);
    return true;
}

void CZTJQBaseEditLogica::NaoEncontrado() {
    // Raised only around DefineRegistro, so that Atualizado, called inside it, can tell that the
    // typed text must not be overwritten by the empty code.
    m_mantemTexto = true;
    DefineRegistro({}, {});
    m_mantemTexto = false;
    // Set after DefineRegistro, which clears this flag.
    m_semRegistro = true;
}

// The size bounds the scan because a full field may have no terminating zero. Leading blanks are
// kept.
std::string CZTJQBaseEditLogica::TextoCampo(const char* campo, size_t tamanho) {
    size_t n = 0;
    while (n < tamanho && campo[n] != '\0') ++n;
    while (n > 0 && (campo[n - 1] == ' ' || campo[n - 1] == '\t')) --n;
    return std::string(campo, n);
}

bool CZTJQBaseEditLogica::LeRegistro(const std::string& arquivo, uint32_t numero, void* registro, size_t tamanho) {
    std::memset(registro, 0, tamanho);
    // Record 0 is refused because numero - 1 would wrap round to a huge offset.
    if (numero == 0 || arquivo.empty()) return false;
    CDescritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Aberto()) return false;
    // Record 3 of 100-byte records starts at byte 200. The factors are widened to off_t before
    // multiplying, so the product is not computed in 32 bits.
    const ssize_t lidos =
        ::pread(fd.Fd(), registro, tamanho, static_cast<off_t>(numero - 1) * static_cast<off_t>(tamanho));
    fd.Fecha();
    if (lidos != static_cast<ssize_t>(tamanho)) {
        // A short read may have filled part of the buffer; it is cleared so that the caller never
        // sees half a record.
        std::memset(registro, 0, tamanho);
        return false;
    }
    return true;
}

// Returns raw bytes; LeRegistros divides them by the record size and drops an incomplete tail. A
// missing file gives an empty vector, the same result as an empty file.
std::vector<char> CZTJQBaseEditLogica::LeArquivo(const std::string& arquivo) {
    std::vector<char> bytes;
    if (arquivo.empty()) return bytes;
    const CDescritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Aberto()) return bytes;
    char bloco[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Fd(), bloco, sizeof bloco);
        if (n <= 0) break;
        bytes.insert(bytes.end(), bloco, bloco + n);
    }
    return bytes;
}

namespace {

std::string Numero(uint32_t n) { return std::to_string(n); }

// A typed number of 1 to 65535 (digits only, leading zeros allowed); 0 otherwise.
uint16_t NumeroDigitado(const std::string& texto) {
    // Nine digits at most, 999999999, fit in 32 bits, so the sum below cannot overflow. "007"
    // gives 7; "70000" passes this test but is refused by the final range check.
    if (texto.empty() || texto.size() > 9) return 0;
    uint32_t n = 0;
    for (char c : texto) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    return n <= 0xFFFF ? static_cast<uint16_t>(n) : 0;
}

}  // namespace

// Customers ------------------------------------------------------------------

void CEditClienteDplLogica::SetNomeArqClientes(const std::string& clientes) { DefineArquivos({clientes}); }

// The position is stored before the search and kept even when no record matches; the result tells
// the two cases apart. Pointer 0 skips the search, as it would otherwise match the file's zero
// record.
bool CEditClienteDplLogica::SetPosicaoCli(uint32_t ponteiro) {
    m_posicao = ponteiro;
    if (ponteiro != 0 && !GetArquivos().empty())
        for (const auto& r : LeRegistros<REG_DPL_CLIENTES>(GetArquivos()[0]))
            if (r.lPonteiroCliente == ponteiro) {
                DefineRegistro(TextoCampo(r.cCodigo, sizeof r.cCodigo), TextoCampo(r.cNome, sizeof r.cNome));
                return true;
            }
    DefineRegistro({}, {});
    return ponteiro == 0;
}

void CEditClienteDplLogica::ResolveDigitado() {
    std::string codigo;
    if (!TomaDigitado(codigo)) return;
    if (const auto ponteiro = PonteiroPorCodigo(codigo, &REG_DPL_CLIENTES::lPonteiroCliente)) {
        // Reads the file again by pointer, so typed and programmed positions fill code and name by
        // the same path.
        SetPosicaoCli(ponteiro);
        return;
    }
    // Zeroed before SemRegistro, so that Atualizado already sees the forgotten position.
    m_posicao = 0;
    SemRegistro(codigo);
}

// Sellers --------------------------------------------------------------------

void CEditVendedorDplLogica::SetNomeArqVendedores(const std::string& vendedores) { DefineArquivos({vendedores}); }

// Works as SetPosicaoCli does, with a 16-bit pointer. The branch set by SetFilial does not narrow
// the search.
bool CEditVendedorDplLogica::SetPosicaoVend(uint16_t ponteiro) {
    m_posicao = ponteiro;
    if (ponteiro != 0 && !GetArquivos().empty())
        for (const auto& r : LeRegistros<REG_DPL_VENDEDORES>(GetArquivos()[0]))
            if (r.iPonteiroVendedor == ponteiro) {
                DefineRegistro(TextoCampo(r.cCodigo, sizeof r.cCodigo), TextoCampo(r.cNome, sizeof r.cNome));
                return true;
            }
    DefineRegistro({}, {});
    return ponteiro == 0;
}

// Empty text finds no pointer and so ends in SemRegistro, which clears the field; unknown text is
// left there for correction.
void CEditVendedorDplLogica::ResolveDigitado() {
    std::string codigo;
    if (!TomaDigitado(codigo)) return;
    if (const auto ponteiro = PonteiroPorCodigo(codigo, &REG_DPL_VENDEDORES::iPonteiroVendedor)) {
        SetPosicaoVend(ponteiro);
        return;
    }
    m_posicao = 0;
    SemRegistro(codigo);
}

// Price tables ---------------------------------------------------------------

void CEditTabPrecoDplLogica::SetNomeArqTabPreco(const std::string& tabelas) { DefineArquivos({tabelas}); }

bool CEditTabPrecoDplLogica::DefinePosicao(uint16_t codigo) {
    m_posicao = codigo;
    // Reset first, so a table that is not found cannot leave the previous table's IPI setting in
    // force.
    m_ipiNoPreco = false;
    if (codigo != 0 && !GetArquivos().empty())
        for (const auto& r : LeRegistros<REG_DPL_TAB_PRECO>(GetArquivos()[0]))
            if (r.iPonteiroTabela == codigo) {
                m_ipiNoPreco = r.cIPINoPreco == 1;
                DefineRegistro(Numero(codigo), TextoCampo(r.cDescricao, sizeof r.cDescricao));
                return true;
            }
    // Unlike customers and sellers, a missing table keeps its number as the code: position 7
    // without a table 7 shows "7" with an empty name and returns false.
    DefineRegistro(codigo ? Numero(codigo) : std::string(), {});
    return codigo == 0;
}

void CEditTabPrecoDplLogica::ResolveDigitado() {
    std::string codigo;
    if (!TomaDigitado(codigo)) return;
    // The table is checked here before DefinePosicao is called, because that method would keep the
    // number of a missing table as position. A typed "007" finds table 7 and is then shown as "7".
    if (const uint16_t numero = NumeroDigitado(codigo); numero != 0 && !GetArquivos().empty())
        for (const auto& r : LeRegistros<REG_DPL_TAB_PRECO>(GetArquivos()[0]))
            if (r.iPonteiroTabela == numero) {
                DefinePosicao(numero);
                return;
            }
    m_posicao = 0;
    m_ipiNoPreco = false;
    SemRegistro(codigo);
}

// Grade items ----------------------------------------------------------------

void CEditGradeProItensDplLogica::SetNomeArqGradeProItens(const std::string& itens, const std::string& grades) {
    // SetPosicaoGradeProItem relies on this order: items at index 0, grades at index 1.
    DefineArquivos({itens, grades});
}

void CEditGradeProItensDplLogica::SetGradePro(uint16_t grade) {
    // Setting the same grade again keeps the chosen item and any text still waiting; a different
    // grade drops both, since item pointers are looked up within one grade.
    if (grade != m_grade) {
        m_grade = grade;
        m_posicao = 0;
        DefineRegistro({}, {});
    }
}

// The grade must be set first: with grade 0 no item is found, though the pointer is still kept as
// position.
bool CEditGradeProItensDplLogica::SetPosicaoGradeProItem(uint16_t ponteiro) {
    m_posicao = ponteiro;
    if (ponteiro != 0 && m_grade != 0 && GetArquivos().size() == 2) {
        REG_DPL_GRADES_PRO grade{};
        // Grades and items are numbered after each file's zero record, as the bridge writes them.
        if (LeRegistro(GetArquivos()[1], static_cast<uint32_t>(m_grade) + 1, &grade, sizeof grade) &&
            grade.lPonteiroItens > 0) {
            // With lPonteiroItens 5 and iQtdItens 3, the loop reads the file's 6th, 7th and 8th
            // records. It stops at the first one that cannot be read, so a count running past the
            // end of the file does no harm.
            for (uint32_t i = 0; i < grade.iQtdItens; ++i) {
                REG_DPL_GRADES_PRO_ITENS item{};
                if (!LeRegistro(GetArquivos()[0], static_cast<uint32_t>(grade.lPonteiroItens) + i + 1, &item,
                                sizeof item))
                    break;
                if (item.iPonteiroItem == ponteiro) {
                    DefineRegistro(Numero(ponteiro), TextoCampo(item.cDescricao, sizeof item.cDescricao));
                    return true;
                }
            }
        }
    }
    // The number stays as the code when the item is missing, as with price tables.
    DefineRegistro(ponteiro ? Numero(ponteiro) : std::string(), {});
    return ponteiro == 0;
}

void CEditGradeProItensDplLogica::ResolveDigitado() {
    std::string codigo;
    if (!TomaDigitado(codigo)) return;
    const uint16_t numero = NumeroDigitado(codigo);
    // Zero must be tested apart, since SetPosicaoGradeProItem(0) returns true and text such as
    // "abc" would pass as found. A failed call leaves the number as position and code, which the
    // next lines undo.
    if (numero != 0 && SetPosicaoGradeProItem(numero)) return;
    m_posicao = 0;
    SemRegistro(codigo);
}

// Products -------------------------------------------------------------------

void CEditProdutoDplLogica::SetNomeArqProduto(const std::string& produtos, const std::string& referencias,
                                              const std::string& referenciasGrade, const std::string& aliquotas,
                                              const std::string& tabelas, const std::string& itensTabela,
                                              const std::string& controle) {
    DefineArquivos({produtos, referencias, referenciasGrade, aliquotas, tabelas, itensTabela, controle});
}

// The pointers are kept, not owned: the grade edits must live as long as GetProduto may be called,
// or be replaced by null here.
void CEditProdutoDplLogica::SetaGrade(CEditGradeProItensDplLogica* grade1, CEditGradeProItensDplLogica* grade2,
                                      CEditGradeProItensDplLogica* grade3) {
    m_grades[0] = grade1;
    m_grades[1] = grade2;
    m_grades[2] = grade3;
}

bool CEditProdutoDplLogica::SetPosicaoPro(uint32_t ponteiro) {
    m_posicao = ponteiro;
    m_modoBarras = false;
    // Grade codes and barcode items belong to the previous product and are cleared even if the new
    // one is not found.
    for (int i = 0; i < 3; ++i) m_codigosGrade[i] = m_posicoesBarras[i] = 0;
    if (ponteiro != 0 && !GetArquivos().empty())
        for (const auto& r : LeRegistros<REG_DPL_PRODUTOS>(GetArquivos()[0]))
            if (r.lPonteiroProduto == ponteiro) {
                // Filled before DefineRegistro, so that Atualizado can already read the product's
                // grades.
                m_codigosGrade[0] = r.iGrade1;
                m_codigosGrade[1] = r.iGrade2;
                m_codigosGrade[2] = r.iGrade3;
                DefineRegistro(TextoCampo(r.cCodigo, sizeof r.cCodigo), TextoCampo(r.cDescricao, sizeof r.cDescricao));
                return true;
            }
    DefineRegistro({}, {});
    return ponteiro == 0;
}

void CEditProdutoDplLogica::ResolveDigitado() {
    std::string codigo;
    if (!TomaDigitado(codigo)) return;
    const std::vector<std::string>& arquivos = GetArquivos();
    if (!codigo.empty() && !arquivos.empty()) {
        // The product's own code first.
        const std::vector<REG_DPL_PRODUTOS> produtos = LeRegistros<REG_DPL_PRODUTOS>(arquivos[0]);
        // A product code wins over an equal barcode, and then barcode mode stays off. Pointer 0
        // marks a record to skip, such as the zero record.
        for (const auto& r : produtos)
            if (r.lPonteiroProduto != 0 && TextoCampo(r.cCodigo, sizeof r.cCodigo) == codigo) {
                SetPosicaoPro(r.lPonteiroProduto);
                return;
            }
        // Then a barcode of a product that exists: one naming the grade
        // items first, then the product's own.
        const auto existe = [&produtos](uint32_t ponteiro) {
            // A reference to a product no longer in the file is passed over and the search goes
            // on, instead of ending on a position without a record.
            for (const auto& p : produtos)
                if (p.lPonteiroProduto == ponteiro) return true;
            return false;
        };
        // Guards indexes 1 and 2. The file with grade items is searched first, so a barcode
        // present in both also selects its items.
        if (arquivos.size() >= 3) {
            for (const auto& r : LeRegistros<REG_ROSTAL_PRODUTO_REFERENCIA_GRADE>(arquivos[2]))
                if (r.lPonteiroProduto != 0 && TextoCampo(r.cReferencia, sizeof r.cReferencia) == codigo &&
                    existe(r.lPonteiroProduto)) {
                    SetPosicaoPro(r.lPonteiroProduto);
                    // Mode and items are set after SetPosicaoPro, which clears them; the other
                    // order would lose the barcode's choice.
                    m_modoBarras = true;
                    m_posicoesBarras[0] = r.iGrade1;
                    m_posicoesBarras[1] = r.iGrade2;
                    m_posicoesBarras[2] = r.iGrade3;
                    return;
                }
            for (const auto& r : LeRegistros<REG_ROSTAL_PRODUTO_REFERENCIA>(arquivos[1]))
                if (r.lPonteiroProduto != 0 && TextoCampo(r.cReferencia, sizeof r.cReferencia) == codigo &&
                    existe(r.lPonteiroProduto)) {
                    SetPosicaoPro(r.lPonteiroProduto);
                    m_modoBarras = true;
                    return;
                }
        }
    }
    // Reached by empty text as well as unknown text, so either one also ends barcode mode and
    // clears both sets of grades.
    m_posicao = 0;
    m_modoBarras = false;
    for (int i = 0; i < 3; ++i) m_codigosGrade[i] = m_posicoesBarras[i] = 0;
    SemRegistro(codigo);
}

// Reads the bound grade edits at the moment of the call, so it reflects items chosen after the
// product was set. The record is cleared first, leaving its other fields zero.
void CEditProdutoDplLogica::GetProduto(_REG_POSICAO_PRODUTOPS& produto) const {
    produto = {};
    produto.lPonteiroProduto = m_posicao;
    produto.iPonteiroItemGrade1 = m_grades[0] ? m_grades[0]->GetPosicaoGradeProItem() : 0;
    produto.iPonteiroItemGrade2 = m_grades[1] ? m_grades[1]->GetPosicaoGradeProItem() : 0;
    produto.iPonteiroItemGrade3 = m_grades[2] ? m_grades[2]->GetPosicaoGradeProItem() : 0;
}

void CEditProdutoDplLogica::GetGradesPro(_REG_POSICAO_PRODUTOPS& produto) const {
    produto = {};
    produto.lPonteiroProduto = m_posicao;
    // These fields carry grade codes here, not item pointers; GetProduto and GetPosicaoGrades put
    // item pointers in the same fields.
    produto.iPonteiroItemGrade1 = m_codigosGrade[0];
    produto.iPonteiroItemGrade2 = m_codigosGrade[1];
    produto.iPonteiroItemGrade3 = m_codigosGrade[2];
}

// The items stay zero when the barcode came from the file without grade items, even though barcode
// mode is on.
void CEditProdutoDplLogica::GetPosicaoGrades(_REG_POSICAO_PRODUTOPS& produto) const {
    produto = {};
    produto.lPonteiroProduto = m_posicao;
    produto.iPonteiroItemGrade1 = m_posicoesBarras[0];
    produto.iPonteiroItemGrade2 = m_posicoesBarras[1];
    produto.iPonteiroItemGrade3 = m_posicoesBarras[2];
}

// Services -------------------------------------------------------------------

void CEditServicoDplLogica::SetNomeArqServico(const std::string& servicos) { DefineArquivos({servicos}); }

// Reads one record directly instead of scanning: service 1 is the file's second record. A whole
// record at that place counts as found, whatever its pointer holds.
bool CEditServicoDplLogica::SetPosicaoSer(uint32_t registro) {
    m_posicao = registro;
    REG_DPL_SERVICOS r{};
    // Records are numbered after the file's zero record, as the store reads them.
    if (registro != 0 && !GetArquivos().empty() && LeRegistro(GetArquivos()[0], registro + 1, &r, sizeof r)) {
        DefineRegistro(TextoCampo(r.cCodigo, sizeof r.cCodigo), TextoCampo(r.cDescricao, sizeof r.cDescricao));
        return true;
    }
    DefineRegistro({}, {});
    return registro == 0;
}

void CEditServicoDplLogica::ResolveDigitado() {
    std::string codigo;
    if (!TomaDigitado(codigo)) return;
    REG_DPL_SERVICOS r{};
    // The file's n-th record is the service's record n - 1 (the zero record comes first).
    if (const uint32_t noArquivo = RegistroPorCodigo(codigo, &REG_DPL_SERVICOS::lPonteiroServico, r); noArquivo > 1) {
        // A code found at place 4 gives position 3, and SetPosicaoSer adds the 1 back to read the
        // same record. Place 1 would give position 0, which means no service, so it counts as not
        // found.
        SetPosicaoSer(noArquivo - 1);
        return;
    }
    m_posicao = 0;
    SemRegistro(codigo);
}

// Pre-sales ------------------------------------------------------------------

void CEditAPLDplLogica::SetNomeArqPreVenda(const std::string& clientes, const std::string& vendedores) {
    // Customers come first, sellers second. This control does not override ResolveDigitado, so
    // typed text is merely marked as handled and the pre-sale key changes only through
    // SetPosicaoAPL.
    DefineArquivos({clientes, vendedores});
}
