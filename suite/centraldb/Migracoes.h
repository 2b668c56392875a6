#pragma once
// The numbered schema steps of the central database.
namespace soci {
class session;
}

// Runs the steps the database has not run yet, together in one transaction
// under the database's write lock. Throws soci::soci_error when a step fails
// (nothing of the run is kept then).
void MigraBaseCentral(soci::session& sessao);
int VersaoEsquemaBaseCentral(soci::session& sessao);
