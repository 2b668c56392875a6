#include "printer/core/testing/ImpressoraFalsa.h"

CImpressoraFalsa::~CImpressoraFalsa() {
    if (m_aoDestruir) m_aoDestruir();
}

bool CImpressoraFalsa::PegaPathArqRetorno(std::string* caminho) {
    m_chamadas.push_back(1);
    return PegaPathArqRetornoComum(caminho);
}

int32_t CImpressoraFalsa::AbrePortaSerial() {
    m_chamadas.push_back(2);
    return m_resultados[2];
}

int32_t CImpressoraFalsa::FechaPortaSerial() {
    m_chamadas.push_back(3);
    return m_resultados[3];
}

int32_t CImpressoraFalsa::AberturaDoDia() {
    m_chamadas.push_back(4);
    return m_resultados[4];
}

int32_t CImpressoraFalsa::FechamentoDoDia(bool horaAjustada) {
    m_chamadas.push_back(5);
    return FechamentoDoDiaComum(horaAjustada);
}

int32_t CImpressoraFalsa::FechamentoDoDia(char* data, char* hora) {
    m_chamadas.push_back(6);
    return FechamentoDoDiaComum(data, hora);
}

int32_t CImpressoraFalsa::Sangria(CY valor) {
    m_chamadas.push_back(7);
    return m_resultados[7];
}

int32_t CImpressoraFalsa::Suprimento(CY valor, std::string formaPagamento) {
    m_chamadas.push_back(8);
    return m_resultados[8];
}

int32_t CImpressoraFalsa::ValorFormaPagamento(std::string formaPagamento, char* valor) {
    m_chamadas.push_back(9);
    return m_resultados[9];
}

int32_t CImpressoraFalsa::VerificaDescricaoFormasPagamento(std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas) {
    m_chamadas.push_back(10);
    return m_resultados[10];
}

int32_t CImpressoraFalsa::NumeroCupom(char* numero) {
    m_chamadas.push_back(11);
    return m_resultados[11];
}

int32_t CImpressoraFalsa::ContadorComprovantesCredito(char* contador) {
    m_chamadas.push_back(12);
    return m_resultados[12];
}

int32_t CImpressoraFalsa::NumeroOperacoesNaoFiscais(char* contador) {
    m_chamadas.push_back(13);
    return m_resultados[13];
}

int32_t CImpressoraFalsa::ContadorCupomFiscal(char* contador) {
    m_chamadas.push_back(14);
    return m_resultados[14];
}

int32_t CImpressoraFalsa::ContadorRelatoriosGerenciais(char* contador) {
    m_chamadas.push_back(15);
    return m_resultados[15];
}

int32_t CImpressoraFalsa::NumeroSubstituicoesProprietario(char* contador) {
    m_chamadas.push_back(16);
    return m_resultados[16];
}

int32_t CImpressoraFalsa::NumeroCaixa(char* numero) {
    m_chamadas.push_back(17);
    return m_resultados[17];
}

int32_t CImpressoraFalsa::NumeroLoja(char* numero) {
    m_chamadas.push_back(18);
    return m_resultados[18];
}

int32_t CImpressoraFalsa::TemCupomAberto(bool* aberto) {
    m_chamadas.push_back(19);
    return m_resultados[19];
}

int32_t CImpressoraFalsa::AbreCupom(std::string cpfCnpj, std::string nome, std::string endereco) {
    m_chamadas.push_back(20);
    return m_resultados[20];
}

int32_t CImpressoraFalsa::UsaUnidadeMedida(char* unidade) {
    m_chamadas.push_back(21);
    return m_resultados[21];
}

int32_t CImpressoraFalsa::VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada, char* quantidade, short casasPreco, char* precoUnitario, bool descontoValor, char* desconto) {
    m_chamadas.push_back(22);
    return m_resultados[22];
}

int32_t CImpressoraFalsa::VendeItem(_REG_JQIMP_ITEM_CUPOM& item) {
    m_chamadas.push_back(23);
    return m_resultados[23];
}

int32_t CImpressoraFalsa::UltimoItemVendido(WORD& item) {
    m_chamadas.push_back(24);
    return m_resultados[24];
}

int32_t CImpressoraFalsa::CancelaItem(WORD item) {
    m_chamadas.push_back(25);
    return m_resultados[25];
}

int32_t CImpressoraFalsa::CancelaCupom() {
    m_chamadas.push_back(26);
    return m_resultados[26];
}

int32_t CImpressoraFalsa::SubTotal(CY& subtotal) {
    m_chamadas.push_back(27);
    return m_resultados[27];
}

int32_t CImpressoraFalsa::DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z& dados) {
    m_chamadas.push_back(28);
    return m_resultados[28];
}

int32_t CImpressoraFalsa::UsaComprovanteDebitoCredito(char* texto) {
    m_chamadas.push_back(29);
    return m_resultados[29];
}

int32_t CImpressoraFalsa::AbreComprovanteNaoFiscalVinculado(char* formaPagamento, char* valor, char* coo) {
    m_chamadas.push_back(30);
    return m_resultados[30];
}

int32_t CImpressoraFalsa::FechaComprovanteNaoFiscalVinculado() {
    m_chamadas.push_back(31);
    return m_resultados[31];
}

int32_t CImpressoraFalsa::FechaCupomResumido(char* formaPagamento, char* mensagem) {
    m_chamadas.push_back(32);
    return m_resultados[32];
}

int32_t CImpressoraFalsa::IniciaFechamentoCupom(bool acrescimo, bool valor, CY quantia) {
    m_chamadas.push_back(33);
    return m_resultados[33];
}

int32_t CImpressoraFalsa::EfetuaFormaPagamentoDescricaoForma(char* formaPagamento, char* valor, char* descricao) {
    m_chamadas.push_back(34);
    return m_resultados[34];
}

int32_t CImpressoraFalsa::TerminaFechamentoCupom(char* mensagem) {
    m_chamadas.push_back(35);
    return m_resultados[35];
}

int32_t CImpressoraFalsa::ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade, char* data, char* mensagem) {
    m_chamadas.push_back(36);
    return m_resultados[36];
}

int32_t CImpressoraFalsa::CancelaImpressaoCheque() {
    m_chamadas.push_back(37);
    return m_resultados[37];
}

int32_t CImpressoraFalsa::VerificaStatusCheque(int status) {
    m_chamadas.push_back(38);
    return m_resultados[38];
}

int32_t CImpressoraFalsa::CadastraRelatorioGerencial(std::string nome, BYTE& indice) {
    m_chamadas.push_back(39);
    return m_resultados[39];
}

int32_t CImpressoraFalsa::CadastraRelatorioGerencial(BYTE indice, std::string nome) {
    m_chamadas.push_back(40);
    return m_resultados[40];
}

int32_t CImpressoraFalsa::RetornaRelatoriosGerenciais(std::vector<std::string>& nomes) {
    m_chamadas.push_back(41);
    return m_resultados[41];
}

int32_t CImpressoraFalsa::BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) {
    m_chamadas.push_back(42);
    return m_resultados[42];
}

int32_t CImpressoraFalsa::AbreRelatorioGerencial(BYTE indice) {
    m_chamadas.push_back(43);
    return m_resultados[43];
}

int32_t CImpressoraFalsa::VerificaImpressoraLigada() {
    m_chamadas.push_back(44);
    return m_resultados[44];
}

int32_t CImpressoraFalsa::RetornoImpressora(std::string* retorno) {
    m_chamadas.push_back(45);
    return m_resultados[45];
}

int32_t CImpressoraFalsa::VerificaEstadoImpressora(int* ack, int* st1, int* st2) {
    m_chamadas.push_back(46);
    return m_resultados[46];
}

int32_t CImpressoraFalsa::PegaNumeroSerie(char* numeroSerie) {
    m_chamadas.push_back(47);
    return m_resultados[47];
}

int32_t CImpressoraFalsa::VerificaTipoImpressoraStr(std::string* tipo) {
    m_chamadas.push_back(48);
    return m_resultados[48];
}

int32_t CImpressoraFalsa::NomeAplicativo(char* nome) {
    m_chamadas.push_back(49);
    return m_resultados[49];
}

int32_t CImpressoraFalsa::VersaoFirmware(char* versao) {
    m_chamadas.push_back(50);
    return m_resultados[50];
}

int32_t CImpressoraFalsa::PegaCNPJ(char* cnpj) {
    m_chamadas.push_back(51);
    return m_resultados[51];
}

int32_t CImpressoraFalsa::AcionaGaveta() {
    m_chamadas.push_back(52);
    return m_resultados[52];
}

int32_t CImpressoraFalsa::VerificaEstadoGaveta(bool& aberta) {
    m_chamadas.push_back(53);
    return m_resultados[53];
}

int32_t CImpressoraFalsa::DataHoraImpressora(WORD& data, DWORD& hora) {
    m_chamadas.push_back(54);
    if (m_resultados[54] != 0) return m_resultados[54];
    data = m_dataImpressora;
    hora = m_horaImpressora;
    return 0;
}

int32_t CImpressoraFalsa::DataHoraImpressora(char* data, char* hora) {
    m_chamadas.push_back(55);
    return m_resultados[55];
}

int32_t CImpressoraFalsa::DataMovimento(WORD& data) {
    m_chamadas.push_back(56);
    return m_resultados[56];
}

int32_t CImpressoraFalsa::DataHoraReducao(WORD& data, int32_t& hora) {
    m_chamadas.push_back(57);
    if (m_resultados[57] != 0) return m_resultados[57];
    data = m_dataReducao;
    hora = m_horaReducao;
    return 0;
}

int32_t CImpressoraFalsa::DataUltimaReducaoZ(char* data) {
    m_chamadas.push_back(58);
    return m_resultados[58];
}

int32_t CImpressoraFalsa::RetornoAliquotas(std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas) {
    m_chamadas.push_back(59);
    if (m_resultados[59] != 0) return m_resultados[59];
    aliquotas.insert(aliquotas.end(), m_aliquotas.begin(), m_aliquotas.end());
    return 0;
}

int32_t CImpressoraFalsa::ProgramaAliquota(WORD aliquota, bool iss) {
    m_chamadas.push_back(60);
    return m_resultados[60];
}

int32_t CImpressoraFalsa::AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA aliquota, bool& cadastrada) {
    m_chamadas.push_back(61);
    return AliquotaEstaCadastradaComum(aliquota, cadastrada);
}

int32_t CImpressoraFalsa::ProgramaFormaPagto(std::string descricao, bool vinculado) {
    m_chamadas.push_back(62);
    return m_resultados[62];
}

int32_t CImpressoraFalsa::VerificaImpHorVerao(bool* horarioVerao) {
    m_chamadas.push_back(63);
    return m_resultados[63];
}

int32_t CImpressoraFalsa::ProgramaHorarioVerao() {
    m_chamadas.push_back(64);
    return m_resultados[64];
}

int32_t CImpressoraFalsa::VerificaTruncamento(bool& trunca) {
    m_chamadas.push_back(65);
    return m_resultados[65];
}

int32_t CImpressoraFalsa::ImprimeConfiguracoesImpressora() {
    m_chamadas.push_back(66);
    return m_resultados[66];
}

int32_t CImpressoraFalsa::LeituraX() {
    m_chamadas.push_back(67);
    return m_resultados[67];
}

int32_t CImpressoraFalsa::LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) {
    m_chamadas.push_back(68);
    return m_resultados[68];
}

int32_t CImpressoraFalsa::LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo, std::string arquivo) {
    m_chamadas.push_back(69);
    m_ultimoArquivo = arquivo;
    if (m_resultados[69] != 0) return m_resultados[69];
    if (paraArquivo && m_aoLerMemoria) m_aoLerMemoria(arquivo);
    return 0;
}

int32_t CImpressoraFalsa::LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) {
    m_chamadas.push_back(70);
    return m_resultados[70];
}

int32_t CImpressoraFalsa::ReducaoZ(bool horaAjustada) {
    m_chamadas.push_back(71);
    return m_resultados[71];
}

int32_t CImpressoraFalsa::ReducaoZ(char* data, char* hora) {
    m_chamadas.push_back(72);
    m_ultimaData = data ? data : "";
    m_ultimaHora = hora ? hora : "";
    return m_resultados[72];
}

int32_t CImpressoraFalsa::MapaResumo() {
    m_chamadas.push_back(73);
    return m_resultados[73];
}

int32_t CImpressoraFalsa::InicioFimCOOsMFD(char* primeiro, char* ultimo) {
    m_chamadas.push_back(74);
    return m_resultados[74];
}

int32_t CImpressoraFalsa::RelatorioGerencial(char* texto) {
    m_chamadas.push_back(75);
    return m_resultados[75];
}

int32_t CImpressoraFalsa::FechaRelatorioGerencial() {
    m_chamadas.push_back(76);
    return m_resultados[76];
}

int32_t CImpressoraFalsa::GrandeTotal(char* valor) {
    m_chamadas.push_back(77);
    return m_resultados[77];
}

int32_t CImpressoraFalsa::VendaBruta(char* valor) {
    m_chamadas.push_back(78);
    return m_resultados[78];
}

int32_t CImpressoraFalsa::RetornaTotalizadoresNaoFiscais(std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>& totalizadores) {
    m_chamadas.push_back(79);
    return m_resultados[79];
}

int32_t CImpressoraFalsa::DownloadMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    m_chamadas.push_back(80);
    return m_resultados[80];
}

int32_t CImpressoraFalsa::GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    m_chamadas.push_back(81);
    return m_resultados[81];
}

int32_t CImpressoraFalsa::GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    m_chamadas.push_back(82);
    return m_resultados[82];
}

int32_t CImpressoraFalsa::EspelhoMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    m_chamadas.push_back(83);
    return m_resultados[83];
}

int32_t CImpressoraFalsa::RelatorioSintegraMFD(char tipoRelatorio, char* arquivo, char* mes, char* ano, char* razaoSocial, char* endereco, char* numero, char* complemento, char* bairro, char* cidade, char* cep, char* telefone, char* fax, char* contato) {
    m_chamadas.push_back(84);
    return m_resultados[84];
}

int32_t CImpressoraFalsa::RelatorioSintegra(std::string arquivo, WORD mesAno, _REG_JQIMP_PARAMETROS_SINTEGRA parametros) {
    m_chamadas.push_back(85);
    return m_resultados[85];
}

int32_t CImpressoraFalsa::ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto, char* valor) {
    m_chamadas.push_back(86);
    // A driver locks input while it prints; this one leaves it locked on failure.
    if (m_travaNoTEF) TravarTeclado(true);
    return m_resultados[86];
}

int32_t CImpressoraFalsa::AcionaGuilhotina(bool corteTotal) {
    m_chamadas.push_back(87);
    return m_resultados[87];
}

int32_t CImpressoraFalsa::EstaSemPapel(bool& semPapel) {
    m_chamadas.push_back(88);
    return m_resultados[88];
}

int32_t CImpressoraFalsa::TravarTeclado(bool trava) {
    m_chamadas.push_back(89);
    return TravarTecladoComum(trava);
}

bool CImpressoraFalsa::PegaDiretorioArquivos(std::string* pasta) {
    m_chamadas.push_back(91);
    if (!pasta) return false;
    pasta->clear();
    if (m_pastaArquivos.empty()) return false;
    *pasta = m_pastaArquivos;
    return true;
}
