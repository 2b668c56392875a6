#pragma once
// The numbered schema steps of the central database.
namespace soci {
class session;
}

// Runs the steps the database has not run yet, each in one transaction.
// Throws soci::soci_error when a step fails (that step is rolled back).
void MigraBaseCentral(soci::session& sessao);
int VersaoEsquemaBaseCentral(soci::session& sessao);
