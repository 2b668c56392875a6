#pragma once
// A stand-in for the cash server Bolvar that the master-data server's tests
// talk to through IZTJQ_Caixa, in this process or as a program under
// Bolvar's class id. It answers from a script in the test's ZT_ROOT,
// "caixa_falso.txt", one entry a line:
//
//   cupom <iDMA> <iPonteiroECF> <lNumeroCupom> <vValorTotal em décimos de milésimo> [cOrigem]
//   hr <Metodo> <HRESULT em hexadecimal>      (that method answers it)
//
// Every call is counted: in this process (ChamadasCaixaFalso) and, one line
// with the method's name, in "caixa_falso_chamadas.txt" of ZT_ROOT. Methods
// the script does not serve answer E_NOTIMPL.
#include <string>

#include "servers/shell/ServidorLocal.h"

// Puts the fake's class under Bolvar's class id in this process's class table.
void RegistraCaixaFalso();
// Calls of a method (by name) on fakes of this process.
int ChamadasCaixaFalso(const std::string& metodo);
void ZeraChamadasCaixaFalso();
// The literals of the fake's server program (Bolvar's).
ZtServidorInfo InfoCaixaFalso();
// The program's path in the build's output folder.
std::string ProgramaCaixaFalso();
