/*
 * Plays the fiscal printer in tests without any device. Each printer operation has a fixed slot
 * number, which it appends to m_chamadas, so a test can check which operations ran and in what
 * order. Most then return the result preset for that slot in m_resultados and leave their output
 * arguments untouched. A few go further: they copy preset data out on success, keep an argument
 * for inspection, run a callback, or pass the work to a shared method whose name ends in Comum.
 * Overloads have separate slots, so the log tells them apart.
 */
#include "printer/core/testing/ImpressoraFalsa.h"

// Runs the callback, if one is set, while the members are still alive, so a test can notice when
// the printer is released.
CImpressoraFalsa::~CImpressoraFalsa() {
    if (m_aoDestruir) m_aoDestruir();
}

// The common path: log first, then look up, so a call that is set to fail is logged too.
// AbrePortaSerial, for example, appends 2 and returns m_resultados[2]. The slot is used directly
// as the index, and the highest one read in this file is 88.
int32_t CImpressoraFalsa::Responde(int slot) {
    m_chamadas.push_back(slot);
    return m_resultados[slot];
}

// The answer comes from the shared method, so a result preset for slot 1 has no effect here.
bool CImpressoraFalsa::PegaPathArqRetorno(std::string* caminho) {
    m_chamadas.push_back(1);
    return PegaPathArqRetornoComum(caminho);
}

int32_t CImpressoraFalsa::AbrePortaSerial() { return Responde(2); }
int32_t CImpressoraFalsa::FechaPortaSerial() { return Responde(3); }
int32_t CImpressoraFalsa::AberturaDoDia() { return Responde(4); }

// Logs 5 for the flag overload and 6 for the text one below. Both return what the shared method
// returns, not a preset result.
int32_t CImpressoraFalsa::FechamentoDoDia(bool horaAjustada) {
    m_chamadas.push_back(5);
    return FechamentoDoDiaComum(horaAjustada);
}

int32_t CImpressoraFalsa::FechamentoDoDia(char* data, char* hora) {
    m_chamadas.push_back(6);
    return FechamentoDoDiaComum(data, hora);
}

// The amount is not kept; a test can see that the operation ran, but not with what value.
int32_t CImpressoraFalsa::Sangria(CY valor) { return Responde(7); }
int32_t CImpressoraFalsa::Suprimento(CY valor, std::string formaPagamento) { return Responde(8); }
int32_t CImpressoraFalsa::ValorFormaPagamento(std::string formaPagamento, char* valor) { return Responde(9); }

// The list is left as the caller passed it, even when the preset result is 0.
int32_t CImpressoraFalsa::VerificaDescricaoFormasPagamento(std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas) {
    return Responde(10);
}

// This and the counter readers below write nothing to the buffer, so a caller that reads it after
// a 0 result sees its own earlier contents.
int32_t CImpressoraFalsa::NumeroCupom(char* numero) { return Responde(11); }
int32_t CImpressoraFalsa::ContadorComprovantesCredito(char* contador) { return Responde(12); }
int32_t CImpressoraFalsa::NumeroOperacoesNaoFiscais(char* contador) { return Responde(13); }
int32_t CImpressoraFalsa::ContadorCupomFiscal(char* contador) { return Responde(14); }
int32_t CImpressoraFalsa::ContadorRelatoriosGerenciais(char* contador) { return Responde(15); }
int32_t CImpressoraFalsa::NumeroSubstituicoesProprietario(char* contador) { return Responde(16); }
int32_t CImpressoraFalsa::NumeroCaixa(char* numero) { return Responde(17); }
int32_t CImpressoraFalsa::NumeroLoja(char* numero) { return Responde(18); }
// The flag is not set either, so its value after the call is the one the caller gave it.
int32_t CImpressoraFalsa::TemCupomAberto(bool* aberto) { return Responde(19); }

int32_t CImpressoraFalsa::AbreCupom(std::string cpfCnpj, std::string nome, std::string endereco) {
    return Responde(20);
}

int32_t CImpressoraFalsa::UsaUnidadeMedida(char* unidade) { return Responde(21); }

int32_t CImpressoraFalsa::VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada, char* quantidade, short casasPreco, char* precoUnitario, bool descontoValor, char* desconto) {
    return Responde(22);
}

// The structure overload logs 23 and the one with separate fields logs 22, which shows the path a
// sale took.
int32_t CImpressoraFalsa::VendeItem(_REG_JQIMP_ITEM_CUPOM& item) { return Responde(23); }
int32_t CImpressoraFalsa::UltimoItemVendido(WORD& item) { return Responde(24); }
int32_t CImpressoraFalsa::CancelaItem(WORD item) { return Responde(25); }
int32_t CImpressoraFalsa::CancelaCupom() { return Responde(26); }
int32_t CImpressoraFalsa::SubTotal(CY& subtotal) { return Responde(27); }
int32_t CImpressoraFalsa::DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z& dados) { return Responde(28); }
int32_t CImpressoraFalsa::UsaComprovanteDebitoCredito(char* texto) { return Responde(29); }

int32_t CImpressoraFalsa::AbreComprovanteNaoFiscalVinculado(char* formaPagamento, char* valor, char* coo) {
    return Responde(30);
}

int32_t CImpressoraFalsa::FechaComprovanteNaoFiscalVinculado() { return Responde(31); }
int32_t CImpressoraFalsa::FechaCupomResumido(char* formaPagamento, char* mensagem) { return Responde(32); }
int32_t CImpressoraFalsa::IniciaFechamentoCupom(bool acrescimo, bool valor, CY quantia) { return Responde(33); }

int32_t CImpressoraFalsa::EfetuaFormaPagamentoDescricaoForma(char* formaPagamento, char* valor, char* descricao) {
    return Responde(34);
}

int32_t CImpressoraFalsa::TerminaFechamentoCupom(char* mensagem) { return Responde(35); }

int32_t CImpressoraFalsa::ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade, char* data, char* mensagem) {
    return Responde(36);
}

int32_t CImpressoraFalsa::CancelaImpressaoCheque() { return Responde(37); }
int32_t CImpressoraFalsa::VerificaStatusCheque(int status) { return Responde(38); }
// The two overloads differ in argument order: name first logs 39, index first logs 40. The first
// leaves its index unchanged.
int32_t CImpressoraFalsa::CadastraRelatorioGerencial(std::string nome, BYTE& indice) { return Responde(39); }
int32_t CImpressoraFalsa::CadastraRelatorioGerencial(BYTE indice, std::string nome) { return Responde(40); }
int32_t CImpressoraFalsa::RetornaRelatoriosGerenciais(std::vector<std::string>& nomes) { return Responde(41); }
// The name is kept before the result is looked up, so failed searches are listed too. The nth name
// belongs to the nth 42 in m_chamadas; the index is not written.
int32_t CImpressoraFalsa::BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) {
    m_nomesRelatorio.push_back(nome);
    return Responde(42);
}
int32_t CImpressoraFalsa::AbreRelatorioGerencial(BYTE indice) { return Responde(43); }
int32_t CImpressoraFalsa::VerificaImpressoraLigada() { return Responde(44); }
int32_t CImpressoraFalsa::RetornoImpressora(std::string* retorno) { return Responde(45); }
int32_t CImpressoraFalsa::VerificaEstadoImpressora(int* ack, int* st1, int* st2) { return Responde(46); }
int32_t CImpressoraFalsa::PegaNumeroSerie(char* numeroSerie) { return Responde(47); }
int32_t CImpressoraFalsa::VerificaTipoImpressoraStr(std::string* tipo) { return Responde(48); }
int32_t CImpressoraFalsa::NomeAplicativo(char* nome) { return Responde(49); }
int32_t CImpressoraFalsa::VersaoFirmware(char* versao) { return Responde(50); }
int32_t CImpressoraFalsa::PegaCNPJ(char* cnpj) { return Responde(51); }
int32_t CImpressoraFalsa::AcionaGaveta() { return Responde(52); }
int32_t CImpressoraFalsa::VerificaEstadoGaveta(bool& aberta) { return Responde(53); }

// On a non-zero preset the outputs stay untouched and the error is returned; on 0 the preset date
// and time are copied out.
int32_t CImpressoraFalsa::DataHoraImpressora(WORD& data, DWORD& hora) {
    m_chamadas.push_back(54);
    if (m_resultados[54] != 0) return m_resultados[54];
    data = m_dataImpressora;
    hora = m_horaImpressora;
    return 0;
}

// Unlike the numeric overload above, the text one fills in nothing and only answers for slot 55.
int32_t CImpressoraFalsa::DataHoraImpressora(char* data, char* hora) { return Responde(55); }
int32_t CImpressoraFalsa::DataMovimento(WORD& data) { return Responde(56); }

// Follows the same rule as DataHoraImpressora but has its own preset date and time, so a test can
// set the printer's clock and its last reduction apart.
int32_t CImpressoraFalsa::DataHoraReducao(WORD& data, int32_t& hora) {
    m_chamadas.push_back(57);
    if (m_resultados[57] != 0) return m_resultados[57];
    data = m_dataReducao;
    hora = m_horaReducao;
    return 0;
}

int32_t CImpressoraFalsa::DataUltimaReducaoZ(char* data) { return Responde(58); }

int32_t CImpressoraFalsa::RetornoAliquotas(std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas) {
    m_chamadas.push_back(59);
    if (m_resultados[59] != 0) return m_resultados[59];
    // Appends instead of replacing: a list that already holds 2 entries, with 3 preset, ends with
    // 5. On an error the list is not changed.
    aliquotas.insert(aliquotas.end(), m_aliquotas.begin(), m_aliquotas.end());
    return 0;
}

int32_t CImpressoraFalsa::ProgramaAliquota(WORD aliquota, bool iss) { return Responde(60); }

int32_t CImpressoraFalsa::AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA aliquota, bool& cadastrada) {
    // Logged before the shared method runs, so 61 comes ahead of anything that method may log.
    m_chamadas.push_back(61);
    return AliquotaEstaCadastradaComum(aliquota, cadastrada);
}

int32_t CImpressoraFalsa::ProgramaFormaPagto(std::string descricao, bool vinculado) { return Responde(62); }
int32_t CImpressoraFalsa::VerificaImpHorVerao(bool* horarioVerao) { return Responde(63); }
int32_t CImpressoraFalsa::ProgramaHorarioVerao() { return Responde(64); }
int32_t CImpressoraFalsa::VerificaTruncamento(bool& trunca) { return Responde(65); }
int32_t CImpressoraFalsa::ImprimeConfiguracoesImpressora() { return Responde(66); }
int32_t CImpressoraFalsa::LeituraX() { return Responde(67); }
int32_t CImpressoraFalsa::LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) { return Responde(68); }

int32_t CImpressoraFalsa::LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo, std::string arquivo) {
    m_chamadas.push_back(69);
    // Kept before the result is checked, so the file name can be inspected after a failed reading
    // as well.
    m_ultimoArquivo = arquivo;
    if (m_resultados[69] != 0) return m_resultados[69];
    // Reached only on success and when a file was asked for. The callback gets the file name
    // before the method returns, so a file it writes is there when the caller goes on.
    if (paraArquivo && m_aoLerMemoria) m_aoLerMemoria(arquivo);
    return 0;
}

// Does not update m_ultimoArquivo, which still holds the name from the last LeituraMemoriaFiscal.
int32_t CImpressoraFalsa::LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) {
    return Responde(70);
}

int32_t CImpressoraFalsa::ReducaoZ(bool horaAjustada) { return Responde(71); }

int32_t CImpressoraFalsa::ReducaoZ(char* data, char* hora) {
    m_chamadas.push_back(72);
    // A std::string must not be built from a null pointer, so null is kept as empty text. A test
    // cannot tell null from "" here, but both are stored even when the preset result is an error.
    m_ultimaData = data ? data : "";
    m_ultimaHora = hora ? hora : "";
    return m_resultados[72];
}

int32_t CImpressoraFalsa::MapaResumo() { return Responde(73); }
int32_t CImpressoraFalsa::InicioFimCOOsMFD(char* primeiro, char* ultimo) { return Responde(74); }
// Each text is added in call order, one for each 75 logged, with null stored as an empty entry so
// that the two stay in step.
int32_t CImpressoraFalsa::RelatorioGerencial(char* texto) {
    m_textosRelatorio.push_back(texto ? texto : "");
    return Responde(75);
}
int32_t CImpressoraFalsa::FechaRelatorioGerencial() { return Responde(76); }
int32_t CImpressoraFalsa::GrandeTotal(char* valor) { return Responde(77); }
int32_t CImpressoraFalsa::VendaBruta(char* valor) { return Responde(78); }

int32_t CImpressoraFalsa::RetornaTotalizadoresNaoFiscais(std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>& totalizadores) {
    return Responde(79);
}

// No file is created by this or the other MFD and report methods below; they only answer with
// their preset result.
int32_t CImpressoraFalsa::DownloadMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    return Responde(80);
}

int32_t CImpressoraFalsa::GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    return Responde(81);
}

int32_t CImpressoraFalsa::GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    return Responde(82);
}

int32_t CImpressoraFalsa::EspelhoMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    return Responde(83);
}

int32_t CImpressoraFalsa::RelatorioSintegraMFD(char tipoRelatorio, char* arquivo, char* mes, char* ano, char* razaoSocial, char* endereco, char* numero, char* complemento, char* bairro, char* cidade, char* cep, char* telefone, char* fax, char* contato) {
    return Responde(84);
}

int32_t CImpressoraFalsa::RelatorioSintegra(std::string arquivo, WORD mesAno, _REG_JQIMP_PARAMETROS_SINTEGRA parametros) {
    return Responde(85);
}

int32_t CImpressoraFalsa::ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto, char* valor) {
    m_chamadas.push_back(86);
    // A driver locks input while it prints; this one leaves it locked on failure.
    if (m_travaNoTEF) TravarTeclado(true);
    // The result is the one for slot 86; what TravarTeclado returned is dropped. With m_travaNoTEF
    // set the keyboard is locked whatever this result is, and the log shows 86 followed by 89.
    return m_resultados[86];
}

int32_t CImpressoraFalsa::AcionaGuilhotina(bool corteTotal) { return Responde(87); }
int32_t CImpressoraFalsa::EstaSemPapel(bool& semPapel) { return Responde(88); }

// Goes through the shared lock method, so a result preset for slot 89 is not used.
int32_t CImpressoraFalsa::TravarTeclado(bool trava) {
    m_chamadas.push_back(89);
    return TravarTecladoComum(trava);
}

// Logs 91 and succeeds only when a folder was preset; no slot result is involved.
bool CImpressoraFalsa::PegaDiretorioArquivos(std::string* pasta) {
    m_chamadas.push_back(91);
    if (!pasta) return false;
    // Cleared before the check, so a caller that ignores the false answer finds an empty path and
    // not an old one.
    pasta->clear();
    if (m_pastaArquivos.empty()) return false;
    *pasta = m_pastaArquivos;
    return true;
}
