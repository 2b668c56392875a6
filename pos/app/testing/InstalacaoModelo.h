#pragma once
// The installation the till's tests start from, made once per build and
// copied into each test's ZT_ROOT instead of being made again: the programs
// that make it run once on a folder of their own (beside the tests' roots,
// its path as long as theirs), and every later test copies that folder and
// rewrites the folder's path where the installation wrote it (the settings
// store, the makers' ini files) with its own root's. The folder is made
// again whenever a program or library of the build or a file of the
// installation's data changed.
#include <functional>
#include <string>

// Fills the current ZT_ROOT with the installation `monta` makes when run
// with ZT_ROOT pointing at the folder given (it runs only programs, in
// processes of their own, and answers whether they all succeeded). False,
// with the current ZT_ROOT left empty, when the copy cannot stand for it:
// ZT_ROOT not empty, its path not as long as the folder's, the folder not
// made (monta failed) or not copied. The caller then makes the installation
// itself.
bool CopiaInstalacaoModelo(const std::function<bool(const std::string& raiz)>& monta);
