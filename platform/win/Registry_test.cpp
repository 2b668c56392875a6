/*
 * Exercises the registry API against a store kept as files in the test's root directory, from
 * single calls up to competing processes. The first tests cover keys, values, handles, access
 * rights, buffer sizes, enumeration, deletion and environment expansion, mostly through the
 * fixture's small helpers. The later ones fork writers and readers, which report by exit status or
 * through a pipe, and check that a process sees others' writes and that confirmed writes survive a
 * kill. The last group checks batches: their writes show at once in the writing thread, reach
 * other processes at the commit, and vanish without one.
 */
#include "platform/win/Registry.h"
#include "platform/win/RegistryCheckpoint.h"
#include "platform/win/LoteRegistro.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/ZtTestRoot.h"

namespace {

// The setters return the registry's error code instead of asserting, so forked children can use
// them as well: a gtest failure recorded in a child would never reach the parent's report.
class RegistryTest : public ZtRootTest {
protected:
    // A failure is recorded but does not stop the test, and the handle starts out null. Closing
    // the handle is left to the caller, and a null disposition means the caller does not need to
    // know whether the key was new.
    HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k,
                                  disposition),
                  ERROR_SUCCESS);
        return k;
    }
    // The stored size counts the terminator, so "abcdef" takes 7 bytes. The type parameter lets
    // the same helper store REG_EXPAND_SZ text.
    static LONG SetString(HKEY k, const char* name, const char* text, DWORD type = REG_SZ) {
        return RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(text),
                              static_cast<DWORD>(std::strlen(text) + 1));
    }
    static LONG SetDword(HKEY k, const char* name, DWORD v) {
        return RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    }
    // Every error reads as "<missing>", not just an absent value: one larger than the 512-byte
    // buffer would give the same answer. Longer values go through LeGrande below. The zeroed
    // buffer also ends a shorter string that was stored without its terminator.
    static std::string GetString(HKEY k, const char* name) {
        char buf[512] = {};
        DWORD size = sizeof buf;
        DWORD type = 0;
        if (RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
            return "<missing>";
        return buf;
    }
};

TEST_F(RegistryTest, CreateReportsNewThenExistingAndMakesIntermediateKeys) {
    DWORD disposition = 0;
    HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\TEF", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(k);
    // The same path again must find the key made above, so the disposition changes from created to
    // opened.
    k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\TEF", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(k);

    HKEY mid = nullptr;
    // This key was never created by name, only as a step on the way to TEF. Its single subkey also
    // shows that the second create added no duplicate of "Tovra ECF".
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", 0, KEY_READ, &mid), ERROR_SUCCESS);
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKeyA(mid, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 1u);
    RegCloseKey(mid);
}

TEST_F(RegistryTest, ValuesRoundTripWithTheirTypes) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi");
    ASSERT_EQ(SetString(k, "Path", "/opt/zt/"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(k, "Install", 1), ERROR_SUCCESS);
    const BYTE bin[] = {0, 1, 2, 0xFF};
    ASSERT_EQ(RegSetValueExA(k, "Blob", 0, REG_BINARY, bin, sizeof bin), ERROR_SUCCESS);
    // A null pointer with size 0 stores an empty value, which is not the same as no value: the
    // query below succeeds and reports 0 bytes.
    ASSERT_EQ(RegSetValueExA(k, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);

    EXPECT_EQ(GetString(k, "Path"), "/opt/zt/");
    DWORD type = 0, v = 0, size = sizeof v;
    ASSERT_EQ(RegQueryValueExA(k, "Install", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(size, 4u);
    BYTE out[8] = {};
    // The size is both input and output. The previous query left 4 in it, so it must be set back
    // to the buffer's capacity before the next call.
    size = sizeof out;
    ASSERT_EQ(RegQueryValueExA(k, "Blob", nullptr, &type, out, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(out, bin, 4), 0);
    size = sizeof out;
    ASSERT_EQ(RegQueryValueExA(k, "Empty", nullptr, &type, out, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    RegCloseKey(k);
}

TEST_F(RegistryTest, NamesMatchWithoutRegardToCaseIncludingAccentedLetters) {
    HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Balança");
    ASSERT_EQ(SetString(k, "Configuração", "x"), ERROR_SUCCESS);
    RegCloseKey(k);

    // Every part of the path differs in case from the one created, including ç against Ç in the
    // last key.
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\zt rezoruvi\\TOVRA ECF\\BALANÇA", 0, KEY_READ, &again),
              ERROR_SUCCESS);
    EXPECT_EQ(GetString(again, "CONFIGURAÇÃO"), "x");
    // Writing through another spelling changes the same value and keeps its name.
    RegCloseKey(again);
    k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT REZORUVI\\tovra ecf\\balança");
    ASSERT_EQ(SetString(k, "configuração", "y"), ERROR_SUCCESS);
    char name[64];
    DWORD cch = sizeof name;
    ASSERT_EQ(RegEnumValueA(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::string(name), "Configuração");
    // A second item here would mean that the other spelling had added a value beside the first
    // instead of replacing its data.
    EXPECT_EQ(RegEnumValueA(k, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(GetString(k, "Configuração"), "y");
    RegCloseKey(k);
}

TEST(RegistryFold, FoldsAsciiAndLatin1LettersOnly) {
    // Folding goes to capitals. Despite the test's name it also covers š, œ and ž, which lie
    // outside Latin-1, and ÿ, whose capital Ÿ does too.
    EXPECT_EQ(RegFoldName("abcçãéõüÿšœž"), "ABCÇÃÉÕÜŸŠŒŽ");
    EXPECT_EQ(RegFoldName("1-2_÷ß"), "1-2_÷ß");   // ÷ and ß have no capital
}

TEST_F(RegistryTest, MissingKeysAndValuesAreFileNotFound) {
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    // A failed open must leave no handle behind that a caller could take for a valid one.
    EXPECT_EQ(k, nullptr);
    k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Something");
    DWORD size = 0;
    // Asking only for the size of an absent value is still an error, not a success with size 0.
    EXPECT_EQ(RegQueryValueExA(k, "Nope", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(k, "Nope"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(k, "Nope"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
}

TEST_F(RegistryTest, BadAndClosedHandlesAreRefused) {
    auto* bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(bogus, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\A");
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // No key is opened between the close and these two calls, so the old handle value cannot have
    // been given out again and must be refused both times.
    EXPECT_EQ(SetDword(k, "v", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    HKEY out = nullptr;
    // A predefined root that the store does not serve is answered like a bad handle, not like a
    // missing key.
    EXPECT_EQ(RegOpenKeyExA(HKEY_DYN_DATA, "x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);   // roots are never closed
}

TEST_F(RegistryTest, ReadOnlyHandleCannotWrite) {
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\RO"));
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\RO", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(k, "v", 1), ERROR_ACCESS_DENIED);
    // The value does not exist, yet the answer is access denied and not file not found: the
    // handle's rights are checked before the name is looked up.
    EXPECT_EQ(RegDeleteValueA(k, "v"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(k, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(k);
    // Write access does not imply read access. The value set through this handle exists, but the
    // same handle may not query it.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\RO", 0, KEY_WRITE, &k), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(k, "v", 1), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    RegCloseKey(k);
}

TEST_F(RegistryTest, RemoteMachineIsUnreachableAndLocalNamesAnswer) {
    HKEY root = nullptr;
    EXPECT_EQ(RegConnectRegistryA("\\\\CAIXA-07", HKEY_LOCAL_MACHINE, &root), ERROR_BAD_NETPATH);
    EXPECT_EQ(RegConnectRegistryA("servidor", HKEY_LOCAL_MACHINE, &root), ERROR_BAD_NETPATH);
    EXPECT_EQ(root, nullptr);
    // A null name, an empty one and bare backslashes all mean the local machine. The call then
    // gives back the predefined root itself, so there is no new handle to close.
    for (const char* local : {static_cast<const char*>(nullptr), "", "\\\\"}) {
        ASSERT_EQ(RegConnectRegistryA(local, HKEY_LOCAL_MACHINE, &root), ERROR_SUCCESS);
        EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
    }
    char host[256] = {};
    // Passing one byte less than the zeroed buffer holds keeps the name terminated even if it gets
    // cut off.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(RegConnectRegistryA((std::string("\\\\") + host).c_str(), HKEY_LOCAL_MACHINE, &root), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ShortBufferGivesMoreDataWithTheSizeNeeded) {
    HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Sizes");
    ASSERT_EQ(SetString(k, "Texto", "abcdef"), ERROR_SUCCESS);   // 7 bytes with the terminator

    DWORD type = 0, size = 0;
    // With no data buffer the call succeeds and gives the type and the size needed, which lets a
    // caller allocate before reading.
    ASSERT_EQ(RegQueryValueExA(k, "Texto", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, REG_SZ);

    char buf[16];
    // Three bytes cannot hold the seven stored, so the call fails, but it replaces the 3 with the
    // 7 needed. A retry with exactly 7 then succeeds.
    size = 3;
    EXPECT_EQ(RegQueryValueExA(k, "Texto", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    size = 7;
    EXPECT_EQ(RegQueryValueExA(k, "Texto", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "abcdef");

    // A string stored without its terminator still reads as a C string when there is room.
    ASSERT_EQ(RegSetValueExA(k, "Cru", 0, REG_SZ, reinterpret_cast<const BYTE*>("xyz"), 3), ERROR_SUCCESS);
    // The filler makes sure that the terminator after "xyz" comes from the call itself: with
    // leftover zeros in the buffer the string check would pass anyway. The reported size stays 3,
    // as the added terminator is not part of the value.
    std::memset(buf, 'Q', sizeof buf);
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "Cru", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(buf, "xyz");
    RegCloseKey(k);
}

TEST_F(RegistryTest, EnumerationFollowsCreationOrderAndInfoGivesMaxima) {
    HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Enum");
    for (const char* sub : {"Zeta", "Alpha", "Mid-length-name"}) RegCloseKey(Create(k, sub));
    ASSERT_EQ(SetString(k, "b", "12345"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(k, "aLongerName", 7), ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, "b", "1"), ERROR_SUCCESS);   // rewriting keeps its place

    std::vector<std::string> keys;
    for (DWORD i = 0;; ++i) {
        char name[64];
        // The call overwrites the capacity with the name's length, so it is set again on each
        // pass. Otherwise "Alpha" would be offered only the 4 characters reported for "Zeta".
        DWORD cch = sizeof name;
        const LONG rc = RegEnumKeyExA(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(cch, std::strlen(name));
        keys.emplace_back(name);
    }
    // Creation order, not alphabetical order: "Zeta" was made first and stays first.
    EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "Alpha", "Mid-length-name"}));

    char small[4];
    DWORD cch = sizeof small;
    // Index 2 is "Mid-length-name", 15 characters plus the terminator, which cannot fit in 4.
    EXPECT_EQ(RegEnumKeyExA(k, 2, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    char name[64];
    BYTE data[64];
    DWORD type = 0, size = sizeof data;
    cch = sizeof name;
    ASSERT_EQ(RegEnumValueA(k, 0, name, &cch, nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_STREQ(name, "b");
    EXPECT_EQ(type, REG_SZ);
    // Index 0 is still "b", now with the rewritten "1" and its terminator, 2 bytes in place of the
    // 6 of "12345".
    EXPECT_EQ(size, 2u);
    cch = sizeof name;
    // The name has room but the data does not: the DWORD needs 4 bytes. The needed size comes back
    // as it does from a plain query.
    size = 2;
    EXPECT_EQ(RegEnumValueA(k, 1, name, &cch, nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);

    DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName, &maxData,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // The name maxima leave out the terminator: 15 for "Mid-length-name" and 11 for "aLongerName".
    // The data maximum is the DWORD's 4 bytes, as the 6 bytes "b" held before its rewrite no
    // longer count.
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSub, std::strlen("Mid-length-name"));
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, std::strlen("aLongerName"));
    EXPECT_EQ(maxData, 4u);
    RegCloseKey(k);
}

TEST_F(RegistryTest, DeleteKeyRefusesSubkeysAndDeleteTreeTakesAll) {
    HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree\\A\\B");
    ASSERT_EQ(SetDword(k, "v", 1), ERROR_SUCCESS);
    RegCloseKey(k);
    // SOFTWARE exists by now, so this opens it. The deletes below give paths relative to this
    // handle.
    HKEY soft = Create(HKEY_LOCAL_MACHINE, "SOFTWARE");
    // A still holds B, so the plain delete refuses it. Going from the bottom up works: B first,
    // then A, which is empty by then.
    EXPECT_EQ(RegDeleteKeyA(soft, "Tree\\A"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(soft, "Tree\\A\\B"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(soft, "Tree\\A"), ERROR_SUCCESS);

    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree\\X\\Y\\Z"));
    EXPECT_EQ(RegDeleteTreeA(soft, "Tree"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeA(soft, "Tree"), ERROR_FILE_NOT_FOUND);

    // A null subkey empties the key and keeps it.
    k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Keep\\Child");
    RegCloseKey(k);
    k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Keep");
    ASSERT_EQ(SetDword(k, "v", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeA(k, nullptr), ERROR_SUCCESS);
    // Both counts start at 9, so the zeros checked below must have been written by the call.
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(k);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);   // a hive stays
    RegCloseKey(soft);
}

TEST_F(RegistryTest, HandleToDeletedKeyAnswersKeyDeleted) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Gone");
    ASSERT_EQ(SetDword(k, "v", 1), ERROR_SUCCESS);
    // The key is deleted by its path while k stays open on it, which is the state the rest of the
    // test examines.
    ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Gone"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(k, "v", 2), ERROR_KEY_DELETED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(k, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
    // Recreating the same path makes a new key; the old handle still points at the deleted one.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Gone"));
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    // A handle to a deleted key still has to be closed, and closing it is no error.
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ExpandSzExpandsFromTheEnvironment) {
    setenv("ZT_TEST_DIR", "/srv/zt", 1);
    unsetenv("ZT_TEST_UNSET");
    struct Case {
        const char* in;
        const char* out;
    };
    // Names match in any case, and an unset name stays in the text with its percent signs, as do
    // lone or doubled ones. In the sixth case the percent sign after the unset name is not used up
    // with it: it opens %ZT_TEST_DIR%, so the text becomes "a%ZT_TEST_UNSET" followed by
    // "/srv/zt".
    const Case cases[] = {
        {"%ZT_TEST_DIR%\\dados", "/srv/zt\\dados"},
        {"%zt_test_dir%", "/srv/zt"},
        {"%ZT_TEST_UNSET%x", "%ZT_TEST_UNSET%x"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"a%ZT_TEST_UNSET%ZT_TEST_DIR%", "a%ZT_TEST_UNSET/srv/zt"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        char buf[128];
        const DWORD needed = ExpandEnvironmentStringsA(c.in, buf, sizeof buf);
        EXPECT_STREQ(buf, c.out);
        // The return value counts the terminator, so even the empty string needs 1.
        EXPECT_EQ(needed, std::strlen(c.out) + 1);
    }
    char tiny[4];
    // "/srv/zt" is 7 characters, 8 with the terminator. The size needed is the same whether the
    // buffer is too small or absent.
    EXPECT_EQ(ExpandEnvironmentStringsA("%ZT_TEST_DIR%", tiny, sizeof tiny), 8u);
    EXPECT_EQ(ExpandEnvironmentStringsA("%ZT_TEST_DIR%", nullptr, 0), 8u);

    HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Exp");
    ASSERT_EQ(SetString(k, "Dir", "%ZT_TEST_DIR%/x", REG_EXPAND_SZ), ERROR_SUCCESS);
    char raw[64];
    DWORD type = 0, size = sizeof raw;
    // The query returns the text as stored, together with its type. Expansion is a separate step
    // for the caller, done below.
    ASSERT_EQ(RegQueryValueExA(k, "Dir", nullptr, &type, reinterpret_cast<BYTE*>(raw), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    char expanded[64];
    ExpandEnvironmentStringsA(raw, expanded, sizeof expanded);
    EXPECT_STREQ(expanded, "/srv/zt/x");
    RegCloseKey(k);
    unsetenv("ZT_TEST_DIR");
}

TEST_F(RegistryTest, EachRootHasItsOwnStore) {
    HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Here");
    RegCloseKey(k);
    {
        // While this second root exists, the same path leads to its own empty store. Once it goes
        // out of scope the first root answers again, with its key intact.
        ZtTempRoot other;
        HKEY none = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Here", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
    }
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Here", 0, KEY_READ, &again), ERROR_SUCCESS);
    RegCloseKey(again);
}

TEST_F(RegistryTest, ReadsSeeWhatAnotherProcessWroteAtOnce) {
    HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi");
    ASSERT_EQ(SetString(k, "ZT_DATETIME", "antes"), ERROR_SUCCESS);
    // The reads before the fork give this process answers it could remember: one value found, one
    // value missing and one key missing. The child then makes all three wrong.
    EXPECT_EQ(GetString(k, "ZT_DATETIME"), "antes");
    EXPECT_EQ(GetString(k, "Outro"), "<missing>");
    HKEY sub = nullptr;
    EXPECT_EQ(RegOpenKeyExA(k, "Novo", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HKEY c = nullptr;
        bool ok = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Novo", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &c, nullptr) == ERROR_SUCCESS;
        RegCloseKey(c);
        ok = ok && RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", 0, KEY_ALL_ACCESS, &c) == ERROR_SUCCESS;
        ok = ok && SetString(c, "ZT_DATETIME", "depois") == ERROR_SUCCESS && SetString(c, "Outro", "x") == 0;
        // The child leaves through _exit, so it does not run the exit handlers and test teardown
        // it inherited from the parent. Its exit status is the only result it reports.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // These reads follow the child's exit directly, through the handle opened before it wrote.
    EXPECT_EQ(GetString(k, "ZT_DATETIME"), "depois");
    EXPECT_EQ(GetString(k, "Outro"), "x");
    EXPECT_EQ(RegOpenKeyExA(k, "Novo", 0, KEY_READ, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    RegCloseKey(k);
}

// A process's own writes keep the key paths it remembers (a profile write
// then finds its section without the store), yet every answer after a write
// is the store's: keys added and removed, values changed and removed by this
// process, and a value another process wrote just before this process's own
// write.
TEST_F(RegistryTest, OwnWritesLeaveNoStaleAnswer) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Own");
    HKEY sub = nullptr;
    // The two misses come first, so a remembered "not there" would show up as soon as the key and
    // the value are added.
    EXPECT_EQ(RegOpenKeyExA(k, "New", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetString(k, "v"), "<missing>");

    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Own\\New"));
    ASSERT_EQ(RegOpenKeyExA(k, "New", 0, KEY_READ, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    ASSERT_EQ(SetString(k, "v", "1"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, "v"), "1");
    ASSERT_EQ(SetString(k, "v", "2"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, "v"), "2");
    ASSERT_EQ(RegDeleteValueA(k, "v"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, "v"), "<missing>");

    ASSERT_EQ(RegDeleteKeyA(k, "New"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(k, "New", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    // Same path, but a new key. The open through k must lead to this one and not to the key
    // deleted just above, so a value written here is looked for through the other handle.
    HKEY nova = Create(HKEY_CURRENT_USER, "Software\\Own\\New");
    ASSERT_EQ(SetString(nova, "n", "nova"), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(k, "New", 0, KEY_READ, &sub), ERROR_SUCCESS);
    EXPECT_EQ(GetString(sub, "n"), "nova");
    RegCloseKey(sub);
    RegCloseKey(nova);

    // Another process writes between this one's read and its own write.
    ASSERT_EQ(SetString(k, "v", "meu"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, "v"), "meu");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HKEY c = nullptr;
        bool ok = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Own", 0, KEY_ALL_ACCESS, &c) == ERROR_SUCCESS;
        ok = ok && SetString(c, "v", "do filho") == ERROR_SUCCESS;
        ok = ok && RegDeleteTreeA(c, "New") == ERROR_SUCCESS;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // This write comes after the child's changes. If the process took its own write for the only
    // change since its last read, it would go on answering "meu" for v and still find the key New.
    ASSERT_EQ(SetString(k, "w", "depois"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, "v"), "do filho");
    EXPECT_EQ(RegOpenKeyExA(k, "New", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
}

TEST_F(RegistryTest, RemovedStoreFileStartsAfresh) {
    HKEY k = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velho");
    RegCloseKey(k);
    // The database, its write-ahead log and the log's shared index go together, so nothing of the
    // old store is left beside a new one. This process has already used the store and must notice
    // that its file is gone.
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((m_root.path() + "registry.db" + suffix).c_str());
    HKEY none = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velho", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Novo"));
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Novo", 0, KEY_READ, &again), ERROR_SUCCESS);
    RegCloseKey(again);
}

// Writes count values "<prefix><n>" into the shared key; the number of failures.
int WriteMany(const char* prefix, int count) {
    HKEY k = nullptr;
    // Creating opens the key when it exists, so it does not matter which writer comes first.
    // Without the key every write counts as failed.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                        nullptr) != ERROR_SUCCESS)
        return count;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        const DWORD v = static_cast<DWORD>(i);
        // Failures are counted and not asserted, because this also runs in forked children, where
        // just the exit status gets back to the parent.
        if (RegSetValueExA(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) !=
            ERROR_SUCCESS)
            ++failures;
    }
    RegCloseKey(k);
    return failures;
}

DWORD CountValues() {
    HKEY k = nullptr;
    // A key that cannot be opened counts as 0 values, which then fails the caller's comparison.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, KEY_READ, &k) != ERROR_SUCCESS) return 0;
    DWORD values = 0;
    RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(k);
    return values;
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    // The parent has a connection open already: the children must not reuse it.
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared"));
    // The pipe works as a starting gate: nothing is ever written to it, and a read returns only
    // when its last write end is closed.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t children[2];
    const char* prefixes[2] = {"p", "q"};
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // Each child must close its own copy of the write end. While it kept one, its read
            // would never reach end of file, even after the parent let go.
            close(gate[1]);
            char b;
            (void)!read(gate[0], &b, 1);   // both start when the parent closes the gate
            _exit(WriteMany(prefixes[c], 1000) == 0 ? 0 : 1);
        }
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The prefixes differ, so the 2 times 1000 names are distinct and a lost write shows up as a
    // lower count.
    EXPECT_EQ(CountValues(), 2000u);
    // And the parent's own connection still works after the children wrote.
    EXPECT_EQ(WriteMany("r", 10), 0);
    EXPECT_EQ(CountValues(), 2010u);
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread writes only its own element, so the counts
    // need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            const std::string prefix = "t" + std::to_string(t) + "-";
            failures[static_cast<size_t>(t)] = WriteMany(prefix.c_str(), 200);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    EXPECT_EQ(CountValues(), 800u);
}

// A value of the checkpoint tests: about a page of its own, so the log grows fast.
std::string ValorGrande(int i) { return std::to_string(i) + std::string(3000, static_cast<char>('a' + i % 26)); }

// Reads what GetString cannot: ValorGrande(1499) takes 4 digits, 3000 letters and a terminator,
// 3005 bytes, well within 8192.
std::string LeGrande(HKEY k, const std::string& nome) {
    std::string buf(8192, '\0');
    DWORD size = static_cast<DWORD>(buf.size());
    DWORD type = 0;
    if (RegQueryValueExA(k, nome.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
        return "<missing>";
    return buf.c_str();
}

// Measures registry.db alone, without its log, so growth means that a checkpoint has copied pages
// into it. A file that cannot be examined gives -1.
off_t TamanhoStore(const std::string& raiz) {
    struct stat st {};
    return stat((raiz + "registry.db").c_str(), &st) == 0 ? st.st_size : -1;
}

// The commit whose log reaches the checkpoint size does not copy the log into
// the store itself: another thread does, and the writes go on while it waits.
TEST_F(RegistryTest, CheckpointForaDaGravacao) {
    // Shared by the test and the checkpoint thread under m. The observer sets vistos and fio and
    // then waits for solto, which the test sets to let it go on. The observer holds its own
    // shared_ptr, so the state lives as long as either side needs it.
    struct Estado {
        std::mutex m;
        std::condition_variable cv;
        bool solto = false;
        int vistos = 0;
        std::thread::id fio;
    };
    auto e = std::make_shared<Estado>();
    // Holds the checkpoint until the test lets it go. If the checkpoint ran in the thread that
    // commits, the write loop below would wait here for ever, as that same thread is the one that
    // sets solto.
    RegSetObservadorCheckpoint([e](const std::string&) {
        std::unique_lock l(e->m);
        ++e->vistos;
        e->fio = std::this_thread::get_id();
        e->cv.notify_all();
        e->cv.wait(l, [&] { return e->solto; });
    });
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Checkpoint");
    const off_t antes = TamanhoStore(m_root.path());
    // 1500 values of about 3000 bytes put some 4.5 MB into the log.
    for (int i = 0; i < 1500; ++i) {
        const std::string v = ValorGrande(i);
        ASSERT_EQ(SetString(k, ("v" + std::to_string(i)).c_str(), v.c_str()), ERROR_SUCCESS) << i;
    }
    // Every write done while the checkpoint waits: nothing reached the store file.
    EXPECT_EQ(TamanhoStore(m_root.path()), antes);
    {
        std::unique_lock l(e->m);
        // The checkpoint thread may not have reached the observer yet, so the test waits up to 30
        // seconds. The predicate covers a notification that came before the wait.
        ASSERT_TRUE(e->cv.wait_for(l, std::chrono::seconds(30), [&] { return e->vistos > 0; }));
        EXPECT_NE(e->fio, std::this_thread::get_id());
        e->solto = true;
    }
    e->cv.notify_all();
    // Let go, the checkpoint copies the log into the store.
    for (int i = 0; i < 3000 && TamanhoStore(m_root.path()) == antes; ++i) usleep(10000);
    // The loop above gives up after 3000 pauses of 10 ms, about 30 seconds, so this check is what
    // tells a finished copy from a timeout.
    EXPECT_GT(TamanhoStore(m_root.path()), antes);
    RegSetObservadorCheckpoint({});
    // The last value written must still read back whole after the log was copied into the store.
    EXPECT_EQ(LeGrande(k, "v1499"), ValorGrande(1499));
    RegCloseKey(k);
}

// A writer killed at a moment of its run (checkpoints in progress included)
// loses no value it reported written: the next process reads them all.
TEST_F(RegistryTest, MorteNaoPerdeValorGravado) {
    // How many writes the parent lets the child report before it kills it, from right after the
    // first to far into the run. Each round has its own key, so no earlier round's values can
    // stand in for lost ones.
    for (const int morte : {1, 400, 1200, 2500}) {
        SCOPED_TRACE(morte);
        const std::string chave = "Software\\Morte" + std::to_string(morte);
        int tubo[2];
        ASSERT_EQ(pipe(tubo), 0);
        const pid_t escritor = fork();
        if (escritor == 0) {
            close(tubo[0]);
            HKEY k = nullptr;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, chave.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                nullptr) != ERROR_SUCCESS)
                _exit(1);
            for (int i = 0;; ++i) {
                const std::string v = ValorGrande(i);
                if (SetString(k, ("v" + std::to_string(i)).c_str(), v.c_str()) != ERROR_SUCCESS) _exit(1);
                // The index is sent after the write has returned success, so every number in the
                // pipe stands for a value the registry confirmed.
                if (write(tubo[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
            }
        }
        // With the parent's copy of the write end closed, the reads below end when the writer dies
        // instead of blocking.
        close(tubo[1]);
        int ultimo = -1, i = 0;
        while (ultimo + 1 < morte && read(tubo[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) ultimo = i;
        // For 400 the loop stops once index 399 has arrived. A writer that failed earlier ends the
        // pipe, and this check catches it.
        ASSERT_EQ(ultimo + 1, morte);
        kill(escritor, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(escritor, &status, 0), escritor);
        // Death by signal shows that the writer was still running and had not left through one of
        // its own error exits.
        ASSERT_TRUE(WIFSIGNALED(status));
        // Reported before the kill too.
        while (read(tubo[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) ultimo = i;
        close(tubo[0]);

        // The reader checks indexes 0 to ultimo. A later value may have been stored without being
        // reported, and its presence or absence is not judged. Exit 2 means the key could not be
        // opened, 3 that a value is missing or differs.
        const pid_t leitor = fork();
        if (leitor == 0) {
            HKEY k = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, chave.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) _exit(2);
            for (int j = 0; j <= ultimo; ++j)
                if (LeGrande(k, "v" + std::to_string(j)) != ValorGrande(j)) _exit(3);
            _exit(0);
        }
        ASSERT_EQ(waitpid(leitor, &status, 0), leitor);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "valores 0.." << ultimo;
    }
}

}  // namespace

namespace {

// The change counter beside the store: bumped once per committed write.
uint64_t Contador(const std::string& raiz) {
    // A missing or short counter file reads as 0. The number is taken as the file's first 8 bytes
    // in the machine's own byte order.
    uint64_t n = 0;
    if (FILE* f = std::fopen((raiz + "registry.db-gen").c_str(), "rb")) {
        if (std::fread(&n, sizeof n, 1, f) != 1) n = 0;
        std::fclose(f);
    }
    return n;
}

// What a fresh process reads of the value: "<missing>" when absent.
std::string LidoPorOutroProcesso(const char* chave, const char* nome) {
    // Called within an open batch, this forks with that batch pending, and the child must still
    // see committed values only. Any failure to open or read also comes back as "<missing>".
    int tubo[2];
    if (pipe(tubo) != 0) return "<pipe>";
    const pid_t leitor = fork();
    if (leitor == 0) {
        close(tubo[0]);
        HKEY k = nullptr;
        char buf[256] = {};
        // One byte of the zeroed buffer is held back, so strlen below finds an end in any case.
        DWORD size = sizeof buf - 1;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, chave, 0, KEY_READ, &k) != ERROR_SUCCESS ||
            RegQueryValueExA(k, nome, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
            std::strcpy(buf, "<missing>");
        (void)!write(tubo[1], buf, std::strlen(buf));
        _exit(0);
    }
    // Must come before the read loop: while the parent holds a write end, the loop would never see
    // end of file.
    close(tubo[1]);
    std::string lido;
    char b[256];
    for (ssize_t n; (n = read(tubo[0], b, sizeof b)) > 0;) lido.append(b, static_cast<size_t>(n));
    close(tubo[0]);
    int status = 0;
    // Waiting comes after the pipe has been drained, so the child cannot be stuck in its write
    // while the parent waits for it.
    waitpid(leitor, &status, 0);
    return lido;
}

}  // namespace

// A batch's writes (keys made, values set and removed) answer this thread at
// once, reach other processes together at its one commit (the counter moves
// once), and a batch left without its commit takes them all back.
TEST_F(RegistryTest, LoteGravaTudoNumaSoVez) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Lote");
    ASSERT_EQ(SetString(k, "velho", "antes"), ERROR_SUCCESS);
    // Taken after the setup writes, so the later differences count just what the batches do.
    const uint64_t antes = Contador(m_root.path());
    {
        CLoteRegistro lote;
        HKEY sub = Create(HKEY_CURRENT_USER, "Software\\Lote\\Sub");
        ASSERT_EQ(SetString(sub, "a", "1"), ERROR_SUCCESS);
        ASSERT_EQ(SetString(k, "b", "2"), ERROR_SUCCESS);
        ASSERT_EQ(SetString(k, "b", "3"), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteValueA(k, "velho"), ERROR_SUCCESS);
        EXPECT_EQ(GetString(sub, "a"), "1");
        EXPECT_EQ(GetString(k, "b"), "3");
        EXPECT_EQ(GetString(k, "velho"), "<missing>");
        // Inside the batch this thread already reads 3, while another process still finds no b and
        // the old value of velho.
        EXPECT_EQ(LidoPorOutroProcesso("Software\\Lote", "b"), "<missing>");
        EXPECT_EQ(LidoPorOutroProcesso("Software\\Lote", "velho"), "antes");
        EXPECT_EQ(Contador(m_root.path()), antes);
        EXPECT_TRUE(lote.Conclui());
        RegCloseKey(sub);
    }
    // The key, the three values set and the removal are five changes, yet the counter moves by
    // one, because they were committed together.
    EXPECT_EQ(Contador(m_root.path()), antes + 1);
    EXPECT_EQ(LidoPorOutroProcesso("Software\\Lote\\Sub", "a"), "1");
    EXPECT_EQ(LidoPorOutroProcesso("Software\\Lote", "b"), "3");
    EXPECT_EQ(LidoPorOutroProcesso("Software\\Lote", "velho"), "<missing>");

    {
        // Left without Conclui, so the end of the scope takes everything back: the new key
        // disappears and b goes from 4 to 3 again.
        CLoteRegistro lote;
        HKEY nova = Create(HKEY_CURRENT_USER, "Software\\Lote\\Desfeita");
        ASSERT_EQ(SetString(nova, "x", "y"), ERROR_SUCCESS);
        ASSERT_EQ(SetString(k, "b", "4"), ERROR_SUCCESS);
        EXPECT_EQ(GetString(k, "b"), "4");
        RegCloseKey(nova);
    }   // no commit
    EXPECT_EQ(GetString(k, "b"), "3");
    HKEY desfeita = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lote\\Desfeita", 0, KEY_READ, &desfeita),
              ERROR_FILE_NOT_FOUND);
    // A batch taken back does not move the counter.
    EXPECT_EQ(Contador(m_root.path()), antes + 1);

    // Nested: the inner batch left without its commit takes back its own writes only.
    {
        CLoteRegistro fora;
        ASSERT_EQ(SetString(k, "c", "fora"), ERROR_SUCCESS);
        {
            CLoteRegistro dentro;
            ASSERT_EQ(SetString(k, "d", "dentro"), ERROR_SUCCESS);
        }
        {
            // Concluding the inner batch keeps its writes within the outer one, and they are
            // committed along with it.
            CLoteRegistro dentro;
            ASSERT_EQ(SetString(k, "e", "dentro"), ERROR_SUCCESS);
            EXPECT_TRUE(dentro.Conclui());
        }
        EXPECT_EQ(GetString(k, "d"), "<missing>");
        EXPECT_TRUE(fora.Conclui());
    }
    EXPECT_EQ(LidoPorOutroProcesso("Software\\Lote", "c"), "fora");
    EXPECT_EQ(LidoPorOutroProcesso("Software\\Lote", "d"), "<missing>");
    EXPECT_EQ(LidoPorOutroProcesso("Software\\Lote", "e"), "dentro");
    // One step for the first batch and one for the outer batch here. The inner Conclui adds none,
    // and neither does the inner batch taken back.
    EXPECT_EQ(Contador(m_root.path()), antes + 2);
    RegCloseKey(k);
}

// A process killed inside a batch, just before its commit, leaves none of
// its writes; killed just after, all of them: the next process reads.
TEST_F(RegistryTest, LoteMortoAntesOuDepoisDoCommit) {
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\LoteMorte"));
    // The order matters, as both rounds use the names v0 to v29. The uncommitted round comes first
    // and must leave nothing; after the committed round its check for missing values would find
    // that round's data.
    for (const bool concluido : {false, true}) {
        SCOPED_TRACE(concluido);
        int tubo[2];
        ASSERT_EQ(pipe(tubo), 0);
        const pid_t escritor = fork();
        ASSERT_GE(escritor, 0);
        if (escritor == 0) {
            close(tubo[0]);
            HKEY k = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\LoteMorte", 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS)
                _exit(1);
            // Stays open until the kill: the process pauses within its scope, so in the
            // uncommitted round neither Conclui nor the destructor ever runs.
            CLoteRegistro lote;
            for (int i = 0; i < 30; ++i) {
                const std::string v = std::to_string(i) + (concluido ? "c" : "n");
                if (SetString(k, ("v" + std::to_string(i)).c_str(), v.c_str()) != ERROR_SUCCESS) _exit(1);
            }
            if (concluido && !lote.Conclui()) _exit(1);
            const char pronto = 1;
            (void)!write(tubo[1], &pronto, 1);
            // Holds the process at this point, so the signal finds it just after the last write or
            // just after the commit.
            pause();
            _exit(0);
        }
        close(tubo[1]);
        char pronto = 0;
        // The byte arrives once the writer has reached its pause. If it left early by an error,
        // the read returns 0 at end of file and the test stops here.
        ASSERT_EQ(read(tubo[0], &pronto, 1), 1);
        close(tubo[0]);
        kill(escritor, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(escritor, &status, 0), escritor);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The first, a middle and the last of the 30 values, so a batch that was applied in part
        // would show. The suffix, n or c, tells which round wrote a value.
        for (int i : {0, 17, 29}) {
            const std::string nome = "v" + std::to_string(i);
            EXPECT_EQ(LidoPorOutroProcesso("Software\\LoteMorte", nome.c_str()),
                      concluido ? std::to_string(i) + "c" : "<missing>")
                << nome;
        }
    }
}
