#pragma once
// zt-instala's steps for a back office that serves clients on other
// computers: on the server computer the installation's certificate authority
// (once), the activation service's certificate and a client computer's
// bundle, and the revocation of one; on a client computer, the bundle it was
// given and the host that serves the back office's classes.
#include <string>
#include <vector>

#include "pos/front/Instalador.h"

// Why this account must not run a step on the installation: the
// installation's folder (or its pki/) belongs to another account, whose
// servers and service would find files they cannot read (or a registry
// they cannot write) once this one rewrote them. Names that account and how
// to run the step as it; empty when the installation is this account's or
// does not exist yet.
std::string InstalacaoDeOutraConta();

// The authority under $ZT_ROOT/pki/ (key 0600), made once.
ResultadoInstalacao InstalaAutoridadeCom();
// The service's certificate for the address it listens on (HKLM COM
// "Endereco") and any further names clients use for this computer.
ResultadoInstalacao InstalaCertificadoServicoCom(const std::vector<std::string>& nomes);
// The bundle of client computer `nome` (certificate, key, authority) at
// `destino` (default $ZT_ROOT/pki/clientes/<nome>.pem), mode 0600.
ResultadoInstalacao InstalaCertificadoClienteCom(const std::string& nome, const std::string& destino = "");
// Puts client computer `nome`'s certificate on the revocation list.
ResultadoInstalacao RevogaCertificadoClienteCom(const std::string& nome);
// Puts a certificate on the revocation list by its serial number, or by the
// file that holds it, whatever the authority's index and copies still hold.
ResultadoInstalacao RevogaSerieCom(const std::string& serie);
ResultadoInstalacao RevogaArquivoCertificadoCom(const std::string& arquivo);
// Writes the revocation list again from the authority's record of
// revocations, numbered above every list issued before.
ResultadoInstalacao RefazRevogadosCom();
// On a client computer: keeps the bundle (0600, HKLM COM "Certificado") and
// points the master-data and cash servers' classes at `host`.
ResultadoInstalacao InstalaServidorRemotoCom(const std::string& host, const std::string& pacote);

// The TCP port of remote activation (HKLM COM "Porta"): the one the service
// listens on, on a back office; the one a client computer connects to.
ResultadoInstalacao InstalaPortaCom(const std::string& porta);
// The folder the servers write reports into, one subfolder per company
// (HKLM "SOFTWARE\ZT Rezoruvi\Relatorios" value "Pasta"): an absolute path,
// created owner-only.
ResultadoInstalacao InstalaPastaRelatorios(const std::string& pasta);
// The servers' reports folder in force (the setting, or $ZT_ROOT/relatorios/).
std::string PastaRelatoriosServidores();
// The installation's line on where the servers' reports land: this
// computer's folder, or, when the master-data server is the back office's
// (zt-instala --servidor-remoto), the back office's folder.
std::string LinhaRelatoriosServidores();
