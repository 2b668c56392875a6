#pragma once
// The files a simulated printer hands out: fiscal-memory readings, the MFD
// journal download and its mirror, the fiscal files in the Ato Cotepe record
// layout (fiscal memory, MFD, TDM) and the Sintegra file. Shared by every
// maker library; each library only chooses names and argument forms.
#include <set>
#include <string>
#include <vector>

#include "devices/ecf/EcfSim.h"

namespace ecfsim {

// Documents of the journal in a range: kind 'D' by date (yyyymmdd), 'C' by COO, 'A' all.
std::vector<JournalDoc> SelectDocs(const std::vector<JournalDoc>& docs, char kind, int32_t first, int32_t last);

// Writes lines ended by CR LF, replacing the file. False when it cannot be written.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines);
bool FileExists(const std::string& path);

// Fiscal-memory reading by movement date or by Z number. Holds a line with
// "Software Básico" followed by "<version> <dd/mm/yyyy> <hh:mm:ss>".
std::vector<std::string> FiscalMemoryLines(const EcfState& state, bool byDate, int32_t first, int32_t last,
                                           bool complete);

// The journal download: one block per document ("@DOC ..." header, "=" data lines,
// "|" printed lines), the same text the printer keeps.
std::vector<std::string> JournalDownloadLines(const std::vector<JournalDoc>& docs);
// The mirror: the printed text of each document as a person reads it.
std::vector<std::string> MirrorLines(const std::vector<JournalDoc>& docs);
// Reads a journal download back.
std::vector<JournalDoc> ParseJournalDownload(const std::string& path);

enum class AtoKind { FiscalMemory, Mfd, Tdm };
// Records E00, E01, E02, then E12/E13 (fiscal memory) or E14/E15/E16/E21
// (documents), each on its own line; the last line is the EAD signature.
std::vector<std::string> AtoCotepeLines(const EcfState& state, const std::vector<JournalDoc>& journal, AtoKind kind,
                                        bool byCoo, int32_t first, int32_t last, const std::string& user,
                                        const std::string& privateKey);

struct SintegraCompany {
    std::string name, street, number, complement, district, city, postalCode, phone, fax, contact, state = "SP";
};
// Records 10, 11, then by selection bits 1 = 60M, 2 = 60A, 4 = 60D, 8 = 60I,
// 16 = 60R, 32 = 75, and 90; each 126 characters.
std::vector<std::string> SintegraLines(const EcfState& state, const std::vector<JournalDoc>& journal, int selection,
                                       int month, int year, const SintegraCompany& company);

// A key pair for signing files: two texts of 256 hexadecimal digits. They are
// made for one file and never stored.
bool GenerateKeys(std::string& publicKey, std::string& privateKey);
// The EAD record that closes a signed file.
std::string SignatureRecord(const std::vector<std::string>& lines, const std::string& privateKey);

// Structured item of a coupon's journal entry.
struct JournalItem {
    int number = 0;
    std::string code, description, unit, taxCode;
    int64_t quantity = 0, unitPrice = 0, gross = 0, discount = 0, surcharge = 0, adjustment = 0;
    bool cancelled = false;
};
std::vector<JournalItem> ItemsOf(const JournalDoc& doc);
// The COOs of the coupons a later cancellation document ("CC") cancelled.
std::set<int32_t> CancelledAfterClosing(const std::vector<JournalDoc>& journal);
// A coupon cancelled while open, or after it closed (its COO in `afterClosing`).
bool CancelledCoupon(const JournalDoc& doc, const std::set<int32_t>& afterClosing);

}  // namespace ecfsim
