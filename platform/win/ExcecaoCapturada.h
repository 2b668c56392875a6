#pragma once
// The log line of an exception a catch block answers with a failure code
// instead of letting it go on.

// Writes one line on stderr for the exception being handled: "<onde>: <what
// it says>" ("exceção desconhecida" for one that says nothing), in UTF-8.
// Call it inside a catch block; outside one it writes nothing. Never throws.
void RegistraExcecaoCapturada(const char* onde) noexcept;
