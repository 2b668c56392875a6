#pragma once
// Whose the installation is: a step run by another account is refused.
#include <string>

// Empty when the installation (the root and its pki/ folder) belongs to this
// process's account; else why a step that would start, register or change
// something there is refused: the account it belongs to, and how to run
// `comando` (as typed) as that account. Root is refused like any other
// account: what it started there would run as root and leave files the
// installation's own programs could not read.
std::string ZtInstalacaoDeOutraConta(const std::string& comando);
